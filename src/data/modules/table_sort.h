// table_sort.h — a whole table in key order: the sort behind `%tri`, for other modules too.
#pragma once

#include <cstdint>
#include <string>

#include "data/modules/record_sorter.h"
#include "data/sort_keys.h"

namespace telun::data::modules {

// The memory budget of the module sorts (a setting; tests make it small to force runs).
SortLimits& sort_limits();

// Sorts every record of the table at source_path (deleted ones too, which keep their mark)
// into a new table that replaces target_path once it is whole (target_path may be the
// source). The table keeps its structure, kind, scrambling, record identifiers and creation
// time; the key and the record count are stored as its sort state. Returns the record count.
// dBase files and container members are refused with error 103.
struct SortStats {
  std::size_t runs = 0;        // sorted runs written to disk (0: sorted in memory)
  std::size_t peak_bytes = 0;  // the most the sort held in memory at once
};
std::uint64_t sort_table(const std::string& source_path, const std::string& target_path, const SortKey& key,
                         const SortLimits& limits, SortStats* stats = nullptr);

}  // namespace telun::data::modules
