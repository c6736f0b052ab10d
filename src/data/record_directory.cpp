// record_directory.cpp — lookup and growth of the record directory tree.
#include "data/record_directory.h"

#include "data/structure.h"
#include "data/table_io.h"

namespace telun::data {

// Finds and sets record offsets and lengths by walking a tree of 32-way nodes kept in the table
// file. Attach comes first, as it supplies the file access and the shape of the tree. Both locate
// and assign descend through child, which remembers the last path; only assign passes an end
// position, so only it creates nodes. Zero means absent in links and offsets alike, so a
// zero-filled node is a valid empty one.
void RecordDirectory::attach(TableIO* io, std::int64_t root, int levels, int shift) {
  io_ = io;
  root_ = root;
  levels_ = levels;
  shift_ = shift == 3 ? 3 : 2;
  forget();
}

// Prefixes are never negative, so -1 matches none and the next walk reads every level from the
// file.
void RecordDirectory::forget() {
  cached_prefix_.assign(std::size_t(levels_), -1);
  cached_node_.assign(std::size_t(levels_), 0);
}

std::uint64_t RecordDirectory::capacity() const {
  return levels_ >= 7 ? (std::uint64_t(1) << 32) : (std::uint64_t(1) << (5 * levels_));
}

bool RecordDirectory::can_hold(std::uint64_t count, std::int64_t length) const {
  if (count > capacity()) return false;
  // Rounded up, so 33 records need two leaves. The capacity test above keeps this product far from
  // overflow.
  const std::uint64_t leaves = (count + 31) / 32;
  return length >= 0 && leaves * std::uint64_t(node_bytes(levels_ - 1)) <= std::uint64_t(length);
}

std::int64_t RecordDirectory::node_bytes(int level) const {
  // A leaf slot holds two values, an upper entry one: at shift 2 a leaf takes 256 bytes and an
  // upper node 128.
  return level == levels_ - 1 ? (64 << shift_) : (32 << shift_);
}

std::int64_t RecordDirectory::reserved_bytes(int levels, int shift) {
  // The leaf is as large as two upper nodes, hence levels + 1, and one more slot is added: 4
  // levels at shift 2 give 8 + 5 * 128 = 648.
  return (2 << shift) + std::int64_t(levels + 1) * (32 << shift);
}

std::vector<std::uint8_t> RecordDirectory::initial_area(std::int64_t root, int levels, int shift) {
  std::vector<std::uint8_t> area(std::size_t(reserved_bytes(levels, shift)), 0);
  std::int64_t node = root;
  for (int level = 0; level + 1 < levels; ++level) {  // entry 0 of each upper node: the next node
    const std::int64_t next = node + (32 << shift);
    std::uint8_t* p = area.data() + (node - root);
    if (shift == 3) put64(p, std::uint64_t(next)); else put32(p, std::uint32_t(next));
    node = next;
  }
  return area;
}

bool RecordDirectory::read_entry(std::int64_t at, std::uint64_t& value) {
  std::uint8_t raw[8];
  const std::size_t width = std::size_t(1) << shift_;
  if (io_->read(at, raw, width) != long(width)) return false;
  value = shift_ == 3 ? get64(raw) : get32(raw);
  return true;
}

// The node at `level` on the path of `index`; with `end`, missing nodes are made there.
bool RecordDirectory::child(int level, std::uint32_t index, std::int64_t& node, std::int64_t* end) {
  node = root_;
  for (int k = 0; k < level; ++k) {
    // Up to 9 levels: the groups above the lowest reach bit 40, past a 32-bit index.
    const std::int64_t prefix = std::int64_t(std::uint64_t(index) >> (5 * (levels_ - 1 - k)));
    if (cached_prefix_[k] == prefix) {
      node = cached_node_[k];
      continue;
    }
    const std::uint32_t group = std::uint32_t(prefix & 31);
    const std::int64_t at = node + std::int64_t(group) * (1 << shift_);
    std::uint64_t next = 0;
    if (!read_entry(at, next)) return false;
    if (next == 0) {
      if (!end) return false;
      const std::int64_t bytes = node_bytes(k + 1);
      std::vector<std::uint8_t> zeros(std::size_t(bytes), 0);
      // The empty node is written before the link to it, so a failure here leaves no link to a
      // node that does not exist.
      if (!io_->write(*end, zeros.data(), zeros.size())) return false;
      next = std::uint64_t(*end);
      *end += bytes;
      std::uint8_t raw[8];
      if (shift_ == 3) put64(raw, next); else put32(raw, std::uint32_t(next));
      if (!io_->write(at, raw, std::size_t(1) << shift_)) return false;
    }
    node = std::int64_t(next);
    cached_prefix_[k] = prefix;
    cached_node_[k] = node;
  }
  return true;
}

bool RecordDirectory::locate(std::uint32_t index, std::uint64_t& offset, std::uint64_t& length) {
  if (!active() || index >= capacity()) return false;
  std::int64_t leaf;
  if (!child(levels_ - 1, index, leaf, nullptr)) return false;
  const std::size_t slot = std::size_t(2) << shift_;
  std::uint8_t raw[16];
  if (io_->read(leaf + std::int64_t(index & 31) * std::int64_t(slot), raw, slot) != long(slot)) return false;
  offset = shift_ == 3 ? get64(raw) : get32(raw);
  length = shift_ == 3 ? get64(raw + 8) : get32(raw + 4);
  return offset != 0;
}

bool RecordDirectory::assign(std::uint32_t index, std::uint64_t offset, std::uint64_t length, std::int64_t& end) {
  if (!active() || index >= capacity()) return false;
  std::int64_t leaf;
  if (!child(levels_ - 1, index, leaf, &end)) return false;
  const std::size_t slot = std::size_t(2) << shift_;
  std::uint8_t raw[16];
  if (shift_ == 3) { put64(raw, offset); put64(raw + 8, length); }
  else { put32(raw, std::uint32_t(offset)); put32(raw + 4, std::uint32_t(length)); }
  // New nodes may have moved `end`, so the caller must take its next free position from there
  // after this call.
  return io_->write(leaf + std::int64_t(index & 31) * std::int64_t(slot), raw, slot);
}

}  // namespace telun::data
