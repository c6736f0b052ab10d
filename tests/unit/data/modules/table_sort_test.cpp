// Bulk sorts: key bytes order records as the key comparison does, sorted runs merge into
// the order of one in-memory sort, and a whole table of a million records sorts by a Czech
// text and a descending number as an independent sort of its values does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <unordered_map>

#include "../temp_dir.h"
#include "data/collation.h"
#include "data/field_types.h"
#include "data/modules/record_sorter.h"
#include "data/modules/table_sort.h"
#include "data/rdf_parser.h"
#include "data/sort_key_bytes.h"
#include "data/sort_state.h"
#include "data/table_file.h"
#include "platform/os/text.h"

namespace telun::data::test {
namespace {

using modules::RecordSorter;
using modules::SortLimits;

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Record: status word, 12 bytes of text at word 1, a 32-bit number at word 7, a 16-bit
// number at word 9, a date at word 10, a double at word 12, a 16-bit word of bits at word 16,
// checksum at word 17.
constexpr std::size_t kLength = 36;
KeyPart part(int position, int type, int mode, int length, int offset = 0, bool descending = false) {
  return KeyPart{std::uint16_t(position), std::uint8_t(type | (mode << 5)), std::int8_t(descending ? -1 : 1),
                 std::uint16_t(length), std::uint16_t(offset)};
}

std::vector<std::uint8_t> random_record(std::mt19937& rng) {
  static const char* names[] = {"cukr", "Cukr", "čaj", "chléb", "hrách", "Čočka", "c", "ch", "h", "zelí", "žito",
                                "šunka", "sůl", "suk", "  ", "1a", "a1"};
  std::vector<std::uint8_t> r(kLength, 0);
  std::string name = os::utf8_to_internal(names[rng() % std::size(names)]);
  name.resize(12, ' ');
  std::memcpy(&r[2], name.data(), 12);
  const std::int32_t n = std::int32_t(rng() % 7) - 3;
  std::memcpy(&r[14], &n, 4);
  const std::int16_t s = std::int16_t(std::int32_t(rng() % 9) - 4);
  std::memcpy(&r[18], &s, 2);
  const std::int32_t day = std::int32_t(rng() % 5) - 2;
  std::memcpy(&r[20], &day, 4);
  const double d = (double(rng() % 9) - 4) / 3;
  std::memcpy(&r[24], &d, 8);
  const std::uint16_t bits = std::uint16_t(rng());
  std::memcpy(&r[32], &bits, 2);
  return r;
}

TEST(SortKeyBytes, OrderAsTheKeyComparison) {
  const std::vector<SortKey> keys = {
      {part(1, kText, kModeWide, 12)},
      {part(1, kText, kModeWide, 12, 0, true)},
      {part(1, kText, kModePlain, 12)},
      {part(7, kNumber, kModeNarrow, 4)},
      {part(9, kNumber, kModeNarrow, 2, 0, true)},
      {part(10, kDate, kModePlain, 4)},
      {part(12, kFloat, kModePlain, 8)},
      {part(16, kUnsignedBits, kModePlain, 5, 3)},
      {part(1, kText, kModeWide, 12), part(7, kNumber, kModeNarrow, 4, 0, true), part(12, kFloat, kModePlain, 8)},
  };
  std::mt19937 rng(5);
  std::vector<std::vector<std::uint8_t>> records;
  for (int i = 0; i < 120; ++i) records.push_back(random_record(rng));
  for (std::size_t k = 0; k < keys.size(); ++k) {
    for (const auto& a : records)
      for (const auto& b : records) {
        std::string ka, kb;
        append_key_bytes(a.data(), kLength, keys[k], ka);
        append_key_bytes(b.data(), kLength, keys[k], kb);
        ASSERT_EQ(sign(ka.compare(kb)), sign(compare_records(a.data(), b.data(), kLength, keys[k]))) << "key " << k;
      }
  }
}

TEST(SortKeyBytes, ShortNumbersAndDatesCompareByValue) {
  std::vector<std::uint8_t> a(kLength, 0), b(kLength, 0);
  const std::int16_t minus = -1, plus = 1;
  std::memcpy(&a[18], &minus, 2);
  std::memcpy(&b[18], &plus, 2);
  a[20] = 0xFF;  // the bytes after a 16-bit number do not take part
  EXPECT_LT(compare_records(a.data(), b.data(), kLength, {part(9, kNumber, kModeNarrow, 2)}), 0);
  const std::int32_t early = 255, late = 256;  // little-endian bytes would order them the other way
  std::memcpy(&a[20], &early, 4);
  std::memcpy(&b[20], &late, 4);
  EXPECT_LT(compare_records(a.data(), b.data(), kLength, {part(10, kDate, kModePlain, 4)}), 0);
}

class SorterTest : public TableTest {};

TEST_F(SorterTest, RunsMergeStablyIntoTheOrderOfOneSort) {
  const SortKey key = {part(1, kText, kModeWide, 12), part(7, kNumber, kModeNarrow, 4, 0, true)};
  std::mt19937 rng(9);
  std::vector<std::vector<std::uint8_t>> records;
  for (int i = 0; i < 5000; ++i) {
    auto r = random_record(rng);
    const std::int32_t serial = i;
    std::memcpy(&r[28], &serial, 4);  // tells equal keys apart
    records.push_back(r);
  }
  auto expected = records;
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const auto& a, const auto& b) { return compare_records(a.data(), b.data(), kLength, key) < 0; });
  for (const std::size_t budget : {std::size_t(1) << 24, std::size_t(20000), std::size_t(3000)}) {
    RecordSorter sorter(key, kLength, SortLimits{budget, dir_});
    for (const auto& r : records) sorter.add(r.data(), kLength);
    std::vector<std::vector<std::uint8_t>> got;
    sorter.finish([&](const std::uint8_t* r, std::uint32_t n) { got.emplace_back(r, r + n); });
    EXPECT_EQ(got, expected) << "budget " << budget;
    if (budget < 100000) {
      EXPECT_GT(sorter.runs(), 3u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 0) << "runs left behind";
  }
}

// A million records: name (text 20, Czech order), price (32-bit, descending), serial.
TEST_F(SorterTest, MillionRecordTableByCzechTextAndDescendingNumber) {
  const Structure s = parse_rdf("16 6\nnazev 2 2 0 20 58 20 32\ncena 4 12 200 4 32 9 32\nporadi 4 14 0 4 32 9 32\n$\n");
  const std::string path = this->path("velka.rda");
  constexpr int kCount = 1'000'000;
  static const char* stems[] = {"cukr", "čaj", "chléb", "hrách", "Čočka", "zelí", "žito", "šunka", "sůl",
                                "Suk", "ovoce", "Ořech", "řepa", "rýže", "ďábel", "dýně"};
  {
    auto t = TableFile::create(path, s, {.buffer_size = 1 << 20});
    std::mt19937 rng(3);
    std::vector<std::uint8_t> r(t->record_length(), 0);
    for (std::int32_t i = 0; i < kCount; ++i) {
      std::string name = os::utf8_to_internal(stems[rng() % std::size(stems)]) + std::to_string(rng() % 50);
      name.resize(20, ' ');
      std::memcpy(&r[2], name.data(), 20);
      const std::int32_t price = std::int32_t(rng() % 1000);
      std::memcpy(&r[22], &price, 4);
      std::memcpy(&r[26], &i, 4);
      t->append_as_is(r.data());
    }
    t->close();
  }
  // The independent order: the names' Czech order, then the price from high to low, then
  // the order the records came in.
  struct Row {
    const std::string* form;  // the name's comparison form
    std::int32_t price, serial;
  };
  std::unordered_map<std::string, std::string> forms;
  std::vector<Row> rows;
  {
    auto t = TableFile::open(path);
    std::vector<std::uint8_t> r(t->record_length());
    for (std::uint32_t n = 1; n <= t->count(); ++n) {
      t->read(n, r.data());
      const std::string name(reinterpret_cast<char*>(&r[2]), 20);
      auto it = forms.find(name);
      if (it == forms.end()) it = forms.emplace(name, czech_comparison_form(name)).first;
      Row row{&it->second, 0, 0};
      std::memcpy(&row.price, &r[22], 4);
      std::memcpy(&row.serial, &r[26], 4);
      rows.push_back(row);
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    const int c = a.form->compare(*b.form);
    return c != 0 ? c < 0 : a.price > b.price;
  });

  const SortKey key = {part(1, kText, kModeWide, 20), part(11, kNumber, kModeNarrow, 4, 0, true)};
  EXPECT_EQ(modules::sort_table(path, path, key, SortLimits{std::size_t(16) << 20, dir_}), std::uint64_t(kCount));

  auto t = TableFile::open(path);
  ASSERT_EQ(t->count(), std::uint32_t(kCount));
  std::vector<std::uint8_t> r(t->record_length());
  for (std::uint32_t n = 1; n <= t->count(); ++n) {
    ASSERT_EQ(t->read(n, r.data()), kRecordLive);
    ASSERT_FALSE(t->checksum_fails(r.data()));
    std::int32_t serial = 0;
    std::memcpy(&serial, &r[26], 4);
    ASSERT_EQ(serial, rows[n - 1].serial) << "record " << n;
  }
  EXPECT_EQ(check_sort_key(*t, key), 0);
  // The key search relies on the stored order: a binary search, not a scan.
  std::vector<std::uint8_t> probe(t->record_length(), 0);
  t->read(654321, probe.data());
  const TableSearch found = search_table(*t, probe.data(), key);
  ASSERT_NE(found.found, 0u);
  EXPECT_EQ(compare_records(probe.data(), [&] {
              t->read(found.found, r.data());
              return r.data();
            }(), t->record_length(), key), 0);
  EXPECT_LT(found.reads, 64u);
  const auto names = std::distance(std::filesystem::directory_iterator(dir_), {});
  EXPECT_EQ(names, 1) << "runs or the temporary table left behind";
}

}  // namespace
}  // namespace telun::data::test
