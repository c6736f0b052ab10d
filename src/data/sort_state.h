// sort_state.h — the sort state a table keeps in its header and trailer block: the key it
// was last sorted by, how many leading records are known to be in that order, and the
// searches that rely on it.
#pragma once

#include <cstdint>

#include "data/sort_keys.h"
#include "data/table_file.h"

namespace telun::data {

struct SortState {
  SortKey key;                 // empty: no key stored
  bool sorted = false;         // flag bit 5
  bool order_broken = false;   // flag bit 15
  std::uint32_t sorted_prefix = 0;
};

// The stored sort key and the header's view of the order (nothing for tables without a
// header or whose trailer holds an extension table).
SortState read_sort_state(TableFile& table);
// After a sort: the key (its first five parts) into the trailer block, flag bit 5 set and
// bit 15 cleared, `sorted_count` as the sorted prefix; the header is rewritten under its lock.
void store_sort_key(TableFile& table, const SortKey& key, std::uint32_t sorted_count);
// 0 sorted by this key to the last record, 2 the same key with only a prefix sorted, 1 another
// key, no key, or a table without a header.
int check_sort_key(TableFile& table, const SortKey& key);
// Before a search on a partly sorted table (unless the order was found broken): reads on from
// the sorted prefix while the records stay in order, then stores the new prefix under the
// header lock, keeping the data file's times as they were.
void extend_sorted_prefix(TableFile& table);

// Record n was rewritten from `old` to `fresh`: when its key changed inside the sorted prefix
// and it no longer sits in order between its neighbours, the prefix ends before it.
void keep_prefix_after_rewrite(TableFile& table, std::uint32_t n, const std::uint8_t* old, const std::uint8_t* fresh);

struct TableSearch {
  std::uint32_t found = 0;   // the first record whose key equals the probe's; 0: none
  std::uint32_t reads = 0;   // records read
};
// The first record equal to `probe` by `key`: a binary search over the sorted prefix when the
// table is sorted by that key, then the records after it one by one.
TableSearch search_table(TableFile& table, const std::uint8_t* probe, const SortKey& key);

// The file that holds a table (the container of a member).
std::string table_host_file(const TableFile& table);

}  // namespace telun::data
