// record_directory.h — the record directory of variable-length tables: a tree of 32-entry
// nodes over the record index in 5-bit groups, whose leaf slots hold offset and length.
#pragma once

#include <cstdint>
#include <vector>

namespace telun::data {

class TableIO;

class RecordDirectory {
 public:
  void attach(TableIO* io, std::int64_t root, int levels, int shift);
  bool active() const { return levels_ > 0; }
  // Records the tree can hold: 32^levels (at most 2^32).
  std::uint64_t capacity() const;
  // Whether a table of `length` bytes can hold `count` records: within the capacity, and a
  // leaf node in the file for every 32 of them.
  bool can_hold(std::uint64_t count, std::int64_t length) const;
  // Offset (from the table base) and stored length of record index i; false when absent.
  bool locate(std::uint32_t index, std::uint64_t& offset, std::uint64_t& length);
  // Sets the slot of index i, allocating missing nodes at `end` (moved past them).
  bool assign(std::uint32_t index, std::uint64_t offset, std::uint64_t length, std::int64_t& end);
  void forget();

  // Bytes reserved after the trailer block for the first path of the tree.
  static std::int64_t reserved_bytes(int levels, int shift);
  // The reserved area with the first path linked, for a root at `root`.
  static std::vector<std::uint8_t> initial_area(std::int64_t root, int levels, int shift);

 private:
  std::int64_t node_bytes(int level) const;
  bool read_entry(std::int64_t at, std::uint64_t& value);
  bool child(int level, std::uint32_t index, std::int64_t& node, std::int64_t* end);

  TableIO* io_ = nullptr;
  std::int64_t root_ = 0;
  int levels_ = 0, shift_ = 2;
  // For each upper level: the index prefix of the path cached and the node it leads to.
  std::vector<std::int64_t> cached_prefix_, cached_node_;
};

}  // namespace telun::data
