// sort_state.cpp — storing, checking and extending the sort state of a table, and searches
// by key over it.
#include "data/sort_state.h"

#include <algorithm>
#include <vector>

#include "data/container.h"
#include "platform/os/files.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Keeps a table's sort key, sorted flags and sorted prefix in its header and trailer, and uses
// them to shorten searches by key. Checking, extending and searching start from read_sort_state,
// which gives an empty state for tables that cannot hold a key. A search compares the wanted key
// with the stored one, extends the prefix when only part of the table is in order, and hands the
// prefix to search_by_key. Changes to the header are made under its lock, on a freshly read copy.
bool keeps_sort_key(const TableFile& table) {
  const TableKind k = table.kind();
  return (k == TableKind::rda || k == TableKind::container_member) && !(table.header().flags & tf::kExtension);
}

// Header writes under the header lock that leave the data file's times as they were.
template <class Change>
void rewrite_header_quietly(TableFile& table, const Change& change) {
  const std::string file = table_host_file(table);
  // Taken before the header write, which would change them, and put back after the unlock if they
  // could be read.
  const auto times = os::file_times(file);
  table.lock_header();
  try {
    table.read_header();
    change(table.header_fields());
    table.write_header();
  } catch (const RunError&) {
    table.unlock_header();
    throw;
  }
  table.unlock_header();
  if (times) os::set_file_times(file, *times);
}

// The reader holds the table by reference and must not outlive it. Missing records and failed
// reads both give false; a deleted record still counts as read.
RecordReader reader_of(TableFile& table) {
  return [&table](std::uint32_t n, std::uint8_t* buffer) {
    try {
      return table.read(n, buffer) != kRecordMissing;
    } catch (const RunError&) {
      return false;
    }
  };
}

}  // namespace

std::string table_host_file(const TableFile& table) {
  std::string container;
  int member = 0;
  if (table.kind() == TableKind::container_member && container_member_name(table.path(), container, member))
    return container;
  return table.path();
}

SortState read_sort_state(TableFile& table) {
  SortState s;
  if (!keeps_sort_key(table)) return s;
  const TableHeader& h = table.header();
  s.sorted = h.flags & tf::kSorted;
  s.order_broken = h.flags & tf::kKeyOrderBroken;
  s.sorted_prefix = h.sorted_prefix;
  std::uint8_t block[kStoredKeyBytes] = {};
  // The key stays empty when no parts are stored or the trailer cannot be read, even though the
  // flags and prefix are filled in, so callers test the key first.
  if (h.key_parts && table.read_trailer(block, sizeof block)) s.key = decode_stored_key(block, h.key_parts);
  return s;
}

void store_sort_key(TableFile& table, const SortKey& key, std::uint32_t sorted_count) {
  if (!keeps_sort_key(table)) return;
  const auto block = encode_stored_key(key);
  table.lock_header();
  try {
    table.read_header();
    // The trailer goes first: if it is refused, the error leaves before the header announces a key
    // that was not stored.
    if (!table.write_trailer(block.data(), block.size())) raise_error(kErrWriteLocked, table.path());
    TableHeader& h = table.header_fields();
    h.key_parts = std::uint16_t(std::min<std::size_t>(key.size(), kMaxKeyParts));
    h.flags = std::uint16_t((h.flags | tf::kSorted) & ~tf::kKeyOrderBroken);
    h.sorted_prefix = sorted_count;
    table.write_header();
  } catch (const RunError&) {
    table.unlock_header();
    throw;
  }
  table.unlock_header();
}

namespace {
int check_state(TableFile& table, const SortState& s, const SortKey& key) {
  return check_sort_key(s.key, s.sorted, s.sorted_prefix, table.count(), key, keeps_sort_key(table));
}
}  // namespace

int check_sort_key(TableFile& table, const SortKey& key) { return check_state(table, read_sort_state(table), key); }

void extend_sorted_prefix(TableFile& table) {
  const SortState s = read_sort_state(table);
  const std::uint32_t count = table.count();
  if (s.key.empty() || s.order_broken || (s.sorted && s.sorted_prefix >= count)) return;
  const PrefixExtension e = extend_sorted_prefix(s.sorted_prefix, count, table.record_length(), s.key, reader_of(table));
  // Skips the header write when nothing was learned. If the prefix grows from 80 to 95 and the
  // order breaks there, both facts are stored, and later calls return at the test above until
  // store_sort_key clears the flag.
  if (e.sorted_prefix == s.sorted_prefix && !e.order_broken && !e.read_failed) return;
  rewrite_header_quietly(table, [&](TableHeader& h) {
    h.sorted_prefix = e.sorted_prefix;
    if (e.order_broken) h.flags |= tf::kKeyOrderBroken;
    if (e.read_failed) h.flags &= std::uint16_t(~tf::kSorted);
  });
}

void keep_prefix_after_rewrite(TableFile& table, std::uint32_t n, const std::uint8_t* old, const std::uint8_t* fresh) {
  if (!table.header().key_parts || !keeps_sort_key(table)) return;
  const SortState stored = read_sort_state(table);
  const std::size_t length = table.record_length();
  if (stored.key.empty() || compare_records(old, fresh, length, stored.key) == 0) return;
  table.lock_header();
  try {
    table.read_header();
    const std::uint32_t prefix = std::min(table.header().sorted_prefix, table.count());
    if (n <= prefix) {
      std::vector<std::uint8_t> next(length);
      const RecordReader read = reader_of(table);
      // Equal keys count as in order, and a neighbour that cannot be read counts as out of order.
      // With keys 10, 20, 30 and prefix 3, changing record 2 to 35 passes this test but fails the
      // next (35 > 30), so the prefix becomes 1.
      const bool after_previous = n == 1 || (read(n - 1, next.data()) && compare_records(next.data(), fresh, length, stored.key) <= 0);
      const bool before_next = n == prefix || (read(n + 1, next.data()) && compare_records(fresh, next.data(), length, stored.key) <= 0);
      if (!after_previous || !before_next) {
        table.header_fields().sorted_prefix = n - 1;
        table.write_header();
      }
    }
  } catch (const RunError&) {
    table.unlock_header();
    throw;
  }
  table.unlock_header();
}

TableSearch search_table(TableFile& table, const std::uint8_t* probe, const SortKey& key) {
  std::uint32_t prefix = 0;
  SortState s = read_sort_state(table);
  int order = check_state(table, s, key);
  if (order == 2) {
    extend_sorted_prefix(table);
    s = read_sort_state(table);
    order = check_state(table, s, key);
  }
  // With another key the prefix stays 0, so no stored order is relied on.
  if (order != 1) prefix = s.sorted_prefix;
  const KeySearch k = search_by_key(probe, prefix, table.count(), table.record_length(), key, reader_of(table));
  return {k.found.value_or(0), k.reads};
}

}  // namespace telun::data
