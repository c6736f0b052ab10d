// record_sorter.h — records in key order within a memory budget: records are gathered with
// their key bytes, sorted in memory, and when they outgrow the budget written out as sorted
// runs to temporary files, which are merged at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/sort_keys.h"

namespace telun::data::modules {

struct SortLimits {
  std::size_t memory_budget = std::size_t(16) << 20;  // bytes of records, keys and their index
  std::string temp_dir = ".";                         // where the runs are written
};

class RecordSorter {
 public:
  RecordSorter(SortKey key, std::size_t record_length, SortLimits limits = {});
  ~RecordSorter();
  RecordSorter(const RecordSorter&) = delete;
  RecordSorter& operator=(const RecordSorter&) = delete;

  // A record of `length` bytes (variable-length tables: its own length).
  void add(const std::uint8_t* record, std::uint32_t length);
  // Each record in key order; records of equal keys in the order they were added. The
  // runs are removed afterwards (and by the destructor when a failure stops the merge).
  using Emit = std::function<void(const std::uint8_t* record, std::uint32_t length)>;
  void finish(const Emit& emit);

  // Sorted runs written to disk so far (0: everything was sorted in memory).
  std::size_t runs() const { return spilled_; }
  std::uint64_t records() const { return added_; }
  // The most bytes held in memory at once.
  std::size_t peak_bytes() const { return peak_; }

 private:
  struct Item {
    std::uint64_t prefix;  // the first 8 key bytes, big-endian
    std::uint32_t at;      // entry in the arena: key length, record length, key, record
  };
  class Run;
  bool before(const Item& a, const Item& b) const;
  void sort_items();
  void spill();
  std::size_t held() const;

  SortKey key_;
  std::size_t record_length_;
  SortLimits limits_;
  std::vector<std::uint8_t> arena_;
  std::vector<Item> items_;
  std::string key_bytes_;
  std::vector<std::unique_ptr<Run>> runs_;
  std::uint64_t added_ = 0;
  std::size_t spilled_ = 0;
  std::size_t peak_ = 0;
};

}  // namespace telun::data::modules
