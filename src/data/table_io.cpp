// table_io.cpp — buffered, cached and scrambled positioned I/O of a table.
#include "data/lock_manager.h"
#include "data/table_io.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "data/structure.h"
#include "data/table_settings.h"
#include "platform/os/clock.h"

namespace telun::data {
namespace {

// Moves a table's bytes to and from a file that several tables may share, each at its own base
// offset. The cache, in blocks and pieces, holds bytes as stored, so scrambling is done before a
// write enters it and undone after a read leaves it. A write goes to the file first, then into the
// table's own cache, then drops the range from the other tables registered here for that file, and
// last raises the change map counters that other stations compare. Adjoining writes can gather in
// a buffer, which is flushed before a read that overlaps it or a direct write.
struct Siblings {
  std::mutex mutex;
  std::unordered_map<os::File*, std::vector<TableIO*>> by_file;
};

// Built on first use, so a table attached during static initialization finds it ready.
Siblings& siblings() {
  static Siblings s;
  return s;
}

}  // namespace

void TableIO::attach(os::File* file, std::int64_t base) {
  // Leaves the old file's list first, so that an object is never registered twice. A null file
  // leaves it unattached.
  detach();
  file_ = file;
  base_ = base;
  if (!file) return;
  Siblings& s = siblings();
  std::lock_guard lock(s.mutex);
  s.by_file[file].push_back(this);
}

// Does nothing when unattached. Buffered bytes are not written here, so flush() has to come
// before, while file_ is still set.
void TableIO::detach() {
  if (!file_) return;
  Siblings& s = siblings();
  std::lock_guard lock(s.mutex);
  auto it = s.by_file.find(file_);
  if (it != s.by_file.end()) {
    std::erase(it->second, this);
    // An emptied list goes too, or a later file object at the same address would find the old
    // entry.
    if (it->second.empty()) s.by_file.erase(it);
  }
  file_ = nullptr;
}

// Takes offsets from the start of the file, not of the table, because the tables sharing it have
// different bases. The mutex is held while the others drop their range; drop_range() does not take
// it, so this cannot deadlock.
void TableIO::drop_in_others(std::int64_t abs, std::size_t length) {
  Siblings& s = siblings();
  std::lock_guard lock(s.mutex);
  const auto it = s.by_file.find(file_);
  if (it == s.by_file.end() || it->second.size() < 2) return;
  for (TableIO* other : it->second)
    if (other != this) other->drop_range(abs, std::int64_t(length));
}

void TableIO::configure_cache(bool shared, bool enabled) {
  shared_ = shared;
  // A shared file is cached only with a change map, since without one writes by other stations
  // would go unnoticed. When the map is set later, set_change_map() turns the cache on.
  cache_on_ = enabled && (!shared || map_block_ > 0);
  if (cache_on_ && cache_.empty()) cache_.resize(kBlockBytes * kBlocks);
  drop_cache();
}

void TableIO::set_change_map(std::int64_t offset, std::uint16_t granularity) {
  map_at_ = offset;
  // Bytes covered by one counter, at least 16384: granularity 0 or 32 gives 32 * 512 = 16384, and
  // 64 gives 32768.
  map_block_ = std::int64_t(std::max<std::uint16_t>(granularity, 32)) * 512;
  map_copy_.assign(kChangeMapCounters, 0);
  std::uint8_t raw[kChangeMapBytes];
  // If the map cannot be read whole, the copy stays zero and the next check takes any counter that
  // is not zero as a change.
  if (file_ && file_->read_at(map_at_, raw, sizeof raw) == long(sizeof raw))
    for (int i = 0; i < kChangeMapCounters; ++i) map_copy_[i] = get16(raw + 2 * i);
  last_check_ms_ = os::monotonic_ms();
  if (shared_ && !cache_on_) configure_cache(shared_, true);
}

void TableIO::enable_write_buffer(std::size_t capacity) {
  // Written out first, as assign() overwrites the buffer. A capacity of 0 turns write-behind off.
  flush();
  buffer_.assign(capacity, 0);
}

void TableIO::drop_cache() {
  for (Block& b : blocks_) b = Block{};
  std::fill(piece_numbers_.begin(), piece_numbers_.end(), -1);
  // No read starts at -1, so the next one counts as random access.
  last_read_end_ = -1;
}

// The cached pieces that hold bytes of [abs, abs + length): visit(slot index, piece start).
template <class Visit>
void TableIO::visit_pieces(std::int64_t abs, std::int64_t length, const Visit& visit) {
  if (piece_numbers_.empty() || length <= 0) return;
  const std::int64_t first = abs / std::int64_t(kPieceBytes), last = (abs + length - 1) / std::int64_t(kPieceBytes);
  // A range this long could touch every slot, so the slots are walked once instead of the piece
  // numbers.
  if (last - first >= std::int64_t(kPieces)) {
    for (std::size_t i = 0; i < kPieces; ++i)
      if (piece_numbers_[i] >= first && piece_numbers_[i] <= last) visit(i, piece_numbers_[i] * std::int64_t(kPieceBytes));
    return;
  }
  for (std::int64_t n = first; n <= last; ++n) {
    const std::size_t i = std::size_t(n) % kPieces;
    // Pieces share slots by remainder, so the slot may hold another piece and its number must be
    // compared.
    if (piece_numbers_[i] == n) visit(i, n * std::int64_t(kPieceBytes));
  }
}

bool TableIO::holds_piece(std::int64_t abs) const {
  const std::int64_t number = abs / std::int64_t(kPieceBytes);
  return !piece_numbers_.empty() && piece_numbers_[std::size_t(number) % kPieces] == number;
}

// Returns -2 when a piece cannot serve the request, because it crosses a piece boundary or the
// piece could not be read whole; the caller then reads another way.
long TableIO::read_piece(std::int64_t abs, std::uint8_t* out, std::size_t length) {
  const std::int64_t number = abs / std::int64_t(kPieceBytes);
  const std::size_t in_piece = std::size_t(abs - number * std::int64_t(kPieceBytes));
  if (in_piece + length > kPieceBytes) return -2;
  if (piece_numbers_.empty()) {
    pieces_.resize(kPieceBytes * kPieces);
    piece_numbers_.assign(kPieces, -1);
  }
  const std::size_t i = std::size_t(number) % kPieces;
  std::uint8_t* slot = pieces_.data() + i * kPieceBytes;
  if (piece_numbers_[i] != number) {
    // Unmarked before the read: a failed or short read may have overwritten the slot, which must
    // not pass for its old piece.
    piece_numbers_[i] = -1;
    // Only whole pieces are kept: one at the end of the file is read past every time.
    if (file_->read_at(number * std::int64_t(kPieceBytes), slot, kPieceBytes) != long(kPieceBytes)) return -2;
    piece_numbers_[i] = number;
  }
  std::memcpy(out, slot + in_piece, length);
  return long(length);
}

void TableIO::drop_range(std::int64_t abs, std::int64_t length) {
  visit_pieces(abs, length, [this](std::size_t i, std::int64_t) { piece_numbers_[i] = -1; });
  for (Block& b : blocks_) {
    if (b.number < 0) continue;
    const std::int64_t start = b.number * std::int64_t(kBlockBytes);
    // One shared byte is enough to drop the whole block; ranges that merely touch do not overlap.
    if (start < abs + length && abs < start + std::int64_t(kBlockBytes)) b = Block{};
  }
}

bool TableIO::cacheable(std::int64_t abs, std::size_t length) const {
  if (!cache_on_) return false;
  if (!shared_) return true;
  // Only blocks the change map counts can be checked for foreign writes.
  const std::int64_t block_end = (abs + std::int64_t(length) + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
  // The end is rounded up to a whole block because that is what a miss reads, so a block reaching
  // past the counted area is not cached.
  return block_end <= map_block_ * kChangeMapCounters;
}

// Drops what other stations have changed. Unless forced, it looks at the map at most once per
// cache_check_ms, so a cached read may be that much behind.
void TableIO::check_changes(bool force) {
  if (!cache_on_ || !shared_ || map_block_ == 0) return;
  const std::int64_t now = os::monotonic_ms();
  if (!force && now - last_check_ms_ < settings().cache_check_ms) return;
  last_check_ms_ = now;
  std::uint8_t raw[kChangeMapBytes];
  if (file_->read_at(map_at_, raw, sizeof raw) != long(sizeof raw)) {
    drop_cache();
    return;
  }
  // Mostly nothing changed: the counters as stored equal the copy byte for byte.
  if (std::endian::native == std::endian::little && std::memcmp(raw, map_copy_.data(), sizeof raw) == 0) return;
  for (int i = 0; i < kChangeMapCounters; ++i) {
    const std::uint16_t c = get16(raw + 2 * i);
    // Compared for difference, not for greater, so a counter that wraps from 65535 to 0 is still
    // noticed.
    if (c != map_copy_[i]) {
      map_copy_[i] = c;
      drop_range(i * map_block_, map_block_);
    }
  }
}

// Raises the counter of each map block the write touches, leaving out blocks past the last
// counter. With map_block_ 16384, 100 bytes at 16380 end at 16479, so counters 0 and 1 are raised.
void TableIO::count_changes(std::int64_t abs, std::size_t length) {
  if (map_block_ == 0 || length == 0) return;
  const std::int64_t first = abs / map_block_;
  const std::int64_t last = std::min<std::int64_t>((abs + std::int64_t(length) - 1) / map_block_, kChangeMapCounters - 1);
  if (first > last) return;
  const std::int64_t at = map_at_ + 2 * first;
  const std::size_t bytes = std::size_t(2 * (last - first + 1));
  // The counters are read, raised and written back under a short lock of their own bytes.
  bool locked = false;
  for (int attempt = 0; attempt < 200 && !(locked = lock_region(file_, at, std::int64_t(bytes)) == 0); ++attempt) os::sleep_ms(1);
  std::vector<std::uint8_t> raw(bytes);
  if (file_->read_at(at, raw.data(), bytes) == long(bytes)) {
    for (std::int64_t i = first; i <= last; ++i) {
      std::uint8_t* p = raw.data() + 2 * (i - first);
      const std::uint16_t c = get16(p);
      if (c != map_copy_[std::size_t(i)]) drop_range(i * map_block_, map_block_);  // another writer was here too
      put16(p, std::uint16_t(c + 1));
      // The copy follows our own raise, or the next check would drop blocks for a change made
      // here.
      map_copy_[std::size_t(i)] = std::uint16_t(c + 1);
    }
    file_->write_at(at, raw.data(), bytes);
  }
  if (locked) unlock_region(file_, at, std::int64_t(bytes));
}

void TableIO::update_cache(std::int64_t abs, const std::uint8_t* data, std::size_t length) {
  if (!cache_on_) return;
  visit_pieces(abs, std::int64_t(length), [&](std::size_t i, std::int64_t start) {
    const std::int64_t from = std::max(start, abs), to = std::min(start + std::int64_t(kPieceBytes), abs + std::int64_t(length));
    std::memcpy(pieces_.data() + i * kPieceBytes + (from - start), data + (from - abs), std::size_t(to - from));
  });
  for (Block& b : blocks_) {
    if (b.number < 0) continue;
    const std::int64_t start = b.number * std::int64_t(kBlockBytes);
    const std::int64_t from = std::max(start, abs);
    const std::int64_t to = std::min(start + std::int64_t(kBlockBytes), abs + std::int64_t(length));
    if (from >= to) continue;
    // With 100 valid bytes, a write at 150 would leave 50 unknown ones between, so the block is
    // dropped; 20 bytes written at 100 raise valid to 120.
    if (from - start > std::int64_t(b.valid)) { b = Block{}; continue; }  // would leave a hole
    std::uint8_t* slot = cache_.data() + (&b - blocks_) * kBlockBytes;
    std::memcpy(slot + (from - start), data + (from - abs), std::size_t(to - from));
    b.valid = std::max(b.valid, std::size_t(to - start));
  }
}

bool TableIO::write_file(std::int64_t abs, const std::uint8_t* data, std::size_t length) {
  // A limit of 0 means none, and a write may end exactly at the limit. The error is the same as
  // for a full disk.
  if (limit_ && abs + std::int64_t(length) > limit_) {
    error_ = ENOSPC;
    return false;
  }
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (file_->write_at(abs, data, length)) return true;
    error_ = file_->error();
    // Only errors that may pass are retried, up to 20 times 5 ms apart; others fail at once.
    if (error_ != EAGAIN && error_ != EINTR && error_ != EBUSY) return false;
    os::sleep_ms(5);
  }
  return false;
}

bool TableIO::flush() {
  if (pending_ == 0) return true;
  const std::size_t n = pending_;
  // Cleared before the write, so after a failure the bytes are not tried again and the false
  // returned here is the one report of it.
  pending_ = 0;
  if (!write_file(buffer_at_, buffer_.data(), n)) return false;
  update_cache(buffer_at_, buffer_.data(), n);
  drop_in_others(buffer_at_, n);
  count_changes(buffer_at_, n);
  return true;
}

bool TableIO::raw_write(std::int64_t abs, const std::uint8_t* data, std::size_t length) {
  // Older buffered bytes go first; flushed later, they could overwrite what is written now.
  if (pending_ && !flush()) return false;
  if (!write_file(abs, data, length)) return false;
  update_cache(abs, data, length);
  drop_in_others(abs, length);
  // Raised only after the data is in the file. A station that saw the new count earlier could
  // reread the old bytes and keep them as current.
  count_changes(abs, length);
  return true;
}

// Returns the bytes read, fewer at the end of the file, or -1 on an error even if earlier blocks
// were already copied.
long TableIO::raw_read(std::int64_t abs, std::uint8_t* out, std::size_t length) {
  if (pending_ && abs < buffer_at_ + std::int64_t(pending_) && buffer_at_ < abs + std::int64_t(length) && !flush())
    return -1;
  // Sequential means starting exactly where the last request ended, and only then is a missing
  // block worth reading whole from the first byte on.
  const bool sequential = abs == last_read_end_;
  last_read_end_ = abs + std::int64_t(length);
  if (!cacheable(abs, length)) {
    const long n = file_->read_at(abs, out, length);
    if (n < 0) error_ = file_->error();
    return n;
  }
  if (shared_) check_changes(false);
  std::size_t done = 0;
  while (done < length) {
    const std::int64_t at = abs + std::int64_t(done);
    const std::int64_t number = at / std::int64_t(kBlockBytes);
    const std::size_t in_block = std::size_t(at - number * std::int64_t(kBlockBytes));
    const std::size_t want = std::min(length - done, kBlockBytes - in_block);
    const std::size_t index = std::size_t(number) % kBlocks;
    Block& b = blocks_[index];
    std::uint8_t* slot = cache_.data() + index * kBlockBytes;
    // A block with too few valid bytes is read again, since the file may have grown since.
    if (b.number != number || b.valid < in_block + want) {
      // Random access, or a read on from a piece kept: the piece it falls in rather than a
      // whole block.
      if (b.number != number && done == 0 && (!sequential || holds_piece(abs))) {
        if (const long n = read_piece(abs, out, length); n != -2) return n;
      }
      if (b.number != number && !sequential && done == 0) {
        // No piece could serve this random read, so just the bytes asked for are fetched and the
        // cached block in the slot is kept.
        const long n = file_->read_at(abs, out, length);
        if (n < 0) error_ = file_->error();
        return n;
      }
      const long n = file_->read_at(number * std::int64_t(kBlockBytes), slot, kBlockBytes);
      if (n < 0) {
        error_ = file_->error();
        b = Block{};
        return -1;
      }
      b.number = number;
      b.valid = std::size_t(n);
    }
    if (b.valid <= in_block) break;
    // At the end of the file, a block with 300 valid bytes asked for 100 from 250 gives 50, and
    // the loop ends with a short count.
    const std::size_t take = std::min(want, b.valid - in_block);
    std::memcpy(out + done, slot + in_block, take);
    done += take;
    if (take < want) break;
  }
  return long(done);
}

long TableIO::read(std::int64_t pos, std::uint8_t* out, std::size_t length) {
  const long n = raw_read(base_ + pos, out, length);
  // The scrambler is given the position in the table, not in the file; write() and write_behind()
  // must keep to the same.
  if (n > 0) scrambler_.unscramble(out, std::size_t(n), pos);
  return n;
}

bool TableIO::write(std::int64_t pos, const std::uint8_t* data, std::size_t length) {
  if (!scrambler_.active()) return raw_write(base_ + pos, data, length);
  // Scrambled in a copy, so the caller's data stays readable.
  scratch_.assign(data, data + length);
  scrambler_.scramble(scratch_.data(), length, pos);
  return raw_write(base_ + pos, scratch_.data(), length);
}

bool TableIO::write_behind(std::int64_t pos, const std::uint8_t* data, std::size_t length) {
  const std::int64_t abs = base_ + pos;
  if (buffer_.empty() || length > buffer_.size()) return write(pos, data, length);
  // Tested before buffering, so the caller learns of it at this call and not at some later flush.
  if (limit_ && abs + std::int64_t(length) > limit_) {
    error_ = ENOSPC;
    return false;
  }
  // The buffer holds one unbroken run. With capacity 4096 and 4000 pending, 200 adjoining bytes
  // would make 4200, so the 4000 are flushed and a new run starts.
  if (pending_ && (abs != buffer_at_ + std::int64_t(pending_) || pending_ + length > buffer_.size()) && !flush())
    return false;
  if (pending_ == 0) buffer_at_ = abs;
  std::uint8_t* dst = buffer_.data() + pending_;
  std::memcpy(dst, data, length);
  scrambler_.scramble(dst, length, pos);
  pending_ += length;
  return true;
}

// Reads past both cache and scrambler, so it gets the file's present bytes as stored, once
// overlapping buffered ones are flushed.
long TableIO::read_plain(std::int64_t pos, std::uint8_t* out, std::size_t length) {
  const std::int64_t abs = base_ + pos;
  if (pending_ && abs < buffer_at_ + std::int64_t(pending_) && buffer_at_ < abs + std::int64_t(length) && !flush())
    return -1;
  const long n = file_->read_at(abs, out, length);
  if (n < 0) error_ = file_->error();
  return n;
}

bool TableIO::write_plain(std::int64_t pos, const std::uint8_t* data, std::size_t length) {
  // Skips the scrambler only; caches and change map are still kept up.
  return raw_write(base_ + pos, data, length);
}

std::int64_t TableIO::end() {
  const std::int64_t size = file_->size();
  if (size < 0) return -1;
  // Counts buffered bytes not yet in the file: with base 1000, size 5000 and 200 pending at 5000,
  // the end is 4200.
  return (pending_ ? std::max(size, buffer_at_ + std::int64_t(pending_)) : size) - base_;
}

bool TableIO::truncate(std::int64_t pos) {
  // Flushed first, or buffered bytes written later could lengthen the file again.
  if (!flush()) return false;
  drop_cache();
  return file_->truncate(base_ + pos);
}

}  // namespace telun::data
