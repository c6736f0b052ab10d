// Sort state of a table file: the stored key and its check, the sorted prefix extended by
// searches (flags 5 and 15, the data file's times kept), and searches counting their reads.
#include <gtest/gtest.h>

#include <cstring>

#include "data/field_types.h"
#include "data/rdf_parser.h"
#include "data/sort_state.h"
#include "platform/os/files.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

// A 32-bit number at word 1 as the key.
const char* kRdf = "4 2\nnum 4 2 0 4 32 9 32\n$\n";
const SortKey kKey = {KeyPart{1, std::uint8_t(kNumber | (kModeNarrow << 5)), 1, 4, 0}};

class SortStateTest : public TableTest {
 protected:
  std::unique_ptr<TableFile> table_of(const std::vector<std::int32_t>& values) {
    auto t = TableFile::create(path("s.rda"), parse_rdf(kRdf));
    for (std::int32_t v : values) append(*t, v);
    return t;
  }
  static void append(TableFile& t, std::int32_t v) {
    std::vector<std::uint8_t> r(t.record_length(), 0);
    std::memcpy(&r[2], &v, 4);
    t.append(r.data());
  }
  static std::vector<std::uint8_t> probe(const TableFile& t, std::int32_t v) {
    std::vector<std::uint8_t> r(t.record_length(), 0);
    std::memcpy(&r[2], &v, 4);
    return r;
  }
};

TEST_F(SortStateTest, StoredKeyReadsBackAndChecks) {
  auto t = table_of({1, 2, 3});
  EXPECT_EQ(check_sort_key(*t, kKey), 1);  // no key stored
  SortKey six(6, kKey[0]);
  store_sort_key(*t, six, 3);
  t->close();
  auto again = TableFile::open(path("s.rda"));
  const SortState s = read_sort_state(*again);
  EXPECT_EQ(s.key, SortKey(5, kKey[0]));  // a sixth part is not kept
  EXPECT_EQ(again->header().key_parts, 5);
  EXPECT_TRUE(s.sorted);
  EXPECT_EQ(s.sorted_prefix, 3u);
  EXPECT_EQ(check_sort_key(*again, SortKey(5, kKey[0])), 0);
  EXPECT_EQ(check_sort_key(*again, kKey), 1);  // another key
}

TEST_F(SortStateTest, PrefixEqualToCountWithoutFlagIsPartlySorted) {
  auto t = table_of({1, 2, 3});
  store_sort_key(*t, kKey, 3);
  t->lock_header();
  t->header_fields().flags &= std::uint16_t(~tf::kSorted);
  t->write_header();
  t->unlock_header();
  EXPECT_EQ(check_sort_key(*t, kKey), 2);
}

TEST_F(SortStateTest, AppendsInOrderExtendThePrefixOneOutOfOrderBreaksIt) {
  auto t = table_of({10, 20, 30});
  store_sort_key(*t, kKey, 3);
  for (int v : {40, 50, 60}) append(*t, v);
  const auto before = os::file_times(table_host_file(*t));
  const auto p = probe(*t, 50);
  const TableSearch found = search_table(*t, p.data(), kKey);
  EXPECT_EQ(found.found, 5u);
  EXPECT_EQ(t->header().sorted_prefix, 6u);
  EXPECT_EQ(check_sort_key(*t, kKey), 0);
  EXPECT_EQ(os::file_times(table_host_file(*t))->modified_ns, before->modified_ns);

  append(*t, 5);   // out of order
  append(*t, 70);
  const auto q = probe(*t, 70);
  EXPECT_EQ(search_table(*t, q.data(), kKey).found, 8u);
  const SortState s = read_sort_state(*t);
  EXPECT_TRUE(s.order_broken);
  EXPECT_EQ(s.sorted_prefix, 6u);
  // Later searches scan from the prefix and leave the header alone.
  append(*t, 80);
  const auto r = probe(*t, 80);
  const TableSearch late = search_table(*t, r.data(), kKey);
  EXPECT_EQ(late.found, 9u);
  EXPECT_EQ(t->header().sorted_prefix, 6u);
}

TEST_F(SortStateTest, SearchReadsALogarithmicNumberOfRecords) {
  std::vector<std::int32_t> values;
  for (int i = 0; i < 4096; ++i) values.push_back(i * 2);
  auto t = table_of(values);
  store_sort_key(*t, kKey, 4096);
  struct Case {
    std::int32_t value;
    std::uint32_t found;
  };
  for (const Case c : {Case{0, 1}, Case{4094, 2048}, Case{8190, 4096}, Case{7, 0}, Case{-1, 0}}) {
    const auto p = probe(*t, c.value);
    const TableSearch s = search_table(*t, p.data(), kKey);
    EXPECT_EQ(s.found, c.found) << c.value;
    EXPECT_LE(s.reads, 14u) << c.value;
  }
  // An unsorted table is scanned.
  t->lock_header();
  t->header_fields().key_parts = 0;
  t->write_header();
  t->unlock_header();
  const auto p = probe(*t, 8190);
  EXPECT_EQ(search_table(*t, p.data(), kKey).reads, 4096u);
}

// A rewrite inside the sorted prefix that changes the key keeps the prefix only while the
// record stays in order between its neighbours; searches then still find every record.
TEST_F(SortStateTest, RewriteInsideThePrefixShortensItWhenTheOrderBreaks) {
  struct Case {
    std::uint32_t record;
    std::int32_t value;
    std::uint32_t prefix;
  } cases[] = {
      {4, 45, 8},   // still between 40 and 50
      {4, 50, 8},   // equal to the one after
      {4, 55, 3},   // past the next one
      {1, 15, 8},   // the first record, still below the second
      {1, 25, 0},   // the first record past the second
      {8, 65, 7},   // the last sorted record below the one before
      {10, 5, 8},   // after the prefix: nothing to do
  };
  for (const Case& c : cases) {
    auto t = table_of({10, 20, 30, 40, 50, 60, 70, 80, 1, 2});
    store_sort_key(*t, kKey, 8);
    auto r = probe(*t, c.value);
    t->write(c.record, r.data());
    t->read_header();
    EXPECT_EQ(t->header().sorted_prefix, c.prefix) << "record " << c.record << " to " << c.value;
    EXPECT_EQ(search_table(*t, r.data(), kKey).found, c.record) << "record " << c.record << " to " << c.value;
    t->close();
    os::remove_file(path("s.rda"));
  }
}

TEST_F(SortStateTest, HeaderlessTablesKeepNoSortState) {
  const Structure s = parse_rdf("4 # 2\nnum 4 2 0 4 32 9 32\n$\n");
  auto t = TableFile::create(path("h.dat"), s);
  append(*t, 1);
  store_sort_key(*t, kKey, 1);
  EXPECT_EQ(check_sort_key(*t, kKey), 1);
}

}  // namespace
}  // namespace telun::data::test
