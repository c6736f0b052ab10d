// Sort keys: Czech order of the text comparison form, key parts in their two forms, record
// comparison by field type, the sorted prefix and searches by key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/attached_index.h"
#include "data/collation.h"
#include "data/field_types.h"
#include "data/rdf_parser.h"
#include "data/sort_keys.h"
#include "platform/os/text.h"
#include "temp_dir.h"

namespace telun::data {
namespace {

// A Czech dictionary's order, written by hand: č after c, ch after h, ř after r, š after s,
// ž after z; accents second (none first), case third (small first).
const char* const kDictionary[] = {
    "auto",  "Auto",  "autobus", "bába", "babička", "cesta", "cihla", "cukr",  "čaj",   "čas",   "čepice", "ďábel",
    "dům",   "ehm",   "echo",    "frak", "hora",    "hrad",  "hůl",   "chata", "chléb", "chrám", "idea",   "jaro",
    "kůň",   "máma",  "mapa",    "ňadra", "noc",    "okno",  "pas",   "Pas",   "pás",   "pes",   "rak",    "ruka",
    "rýže",  "řeka",  "sníh",    "šátek", "tráva",  "ťuk",   "úl",    "ulice", "vůz",   "zima",  "žába",   "Žába"};

// The dictionary in internal text, in its order.
std::vector<std::string> dictionary() {
  std::vector<std::string> want;
  for (const char* w : kDictionary) want.push_back(os::utf8_to_internal(w));
  return want;
}

std::vector<std::string> shuffled(std::vector<std::string> words, unsigned seed) {
  std::mt19937 shuffle(seed);
  std::shuffle(words.begin(), words.end(), shuffle);
  return words;
}

TEST(Collation, CzechDictionaryOrder) {
  const std::vector<std::string> want = dictionary();
  std::vector<std::string> words = shuffled(want, 7);
  // As fixed-length fields hold them: padded with blanks.
  for (std::string& w : words) w.resize(12, ' ');
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return compare_czech(a, b) < 0; });
  for (std::string& w : words) w.erase(w.find_last_not_of(' ') + 1);
  EXPECT_EQ(words, want);
}

// The same words in a table, in the order of an index by a mode-2 text key.
class CzechTableTest : public test::TableTest {};

TEST_F(CzechTableTest, IndexByModeTwoKeyListsDictionaryOrder) {
  const std::vector<std::string> want = dictionary(), words = shuffled(want, 5);
  auto t = TableFile::create(path("slova.rda"), parse_rdf("8 4\nslovo 2 2 0 12 32 12 32\n$\n"));
  for (const std::string& w : words) {
    std::vector<std::uint8_t> r(t->record_length(), ' ');
    r[0] = r[1] = 0;
    std::memcpy(&r[2], w.data(), w.size());
    t->append(r.data());
  }
  const SortKey key = {KeyPart{1, std::uint8_t(kText | (kModeWide << 5)), 1, 12, 0}};
  auto index = AttachedIndex::create(*t, path("slova.i01"), key);
  std::vector<std::string> listed;
  for (std::uint32_t n : index->record_numbers()) listed.push_back(words[n - 1]);
  EXPECT_EQ(listed, want);
}

TEST(SortKeys, StoredAndMemoryForms) {
  const KeyPart p{7, static_cast<std::uint8_t>(kText | (kModeWide << 5)), -2, 20, 3};
  const auto stored = encode_stored(p);
  EXPECT_EQ(decode_stored(stored.data()), p);
  const auto memory = encode_memory(p);
  EXPECT_EQ(memory[3], 0);
  EXPECT_EQ(decode_memory(memory.data()), p);
  // A sixth part is not kept.
  const SortKey six(6, p);
  const auto block = encode_stored_key(six);
  EXPECT_EQ(decode_stored_key(block.data(), 6).size(), 5u);
  EXPECT_EQ(decode_stored_key(block.data(), 5), SortKey(5, p));
}

// Records of 16 bytes: word 0 bit fields, words 1..2 a 32-bit number, words 3..6 a 64-bit one,
// bytes 14..15 a period word... built per case.
struct Rec {
  std::uint8_t b[16] = {};
};

TEST(SortKeys, CompareByFieldType) {
  auto rec = [](auto fill) {
    Rec r;
    fill(r.b);
    return r;
  };
  // Bit field: 4 bits ending 2 bits below the top of word 0.
  const KeyPart bits{0, kUnsignedBits, 1, 4, 2};
  const Rec x = rec([](std::uint8_t* b) { b[1] = 0x0C; }), y = rec([](std::uint8_t* b) { b[1] = 0x30; });
  EXPECT_LT(compare_records(x.b, y.b, 16, {bits}), 0);
  // Numbers: 32-bit (mode 1) and 64-bit (mode 2), signed.
  const Rec neg = rec([](std::uint8_t* b) { const std::int32_t v = -5; std::memcpy(b + 2, &v, 4); });
  const Rec pos = rec([](std::uint8_t* b) { const std::int32_t v = 3; std::memcpy(b + 2, &v, 4); });
  EXPECT_LT(compare_records(neg.b, pos.b, 16, {KeyPart{1, kNumber | (kModeNarrow << 5), 1, 4, 0}}), 0);
  const Rec big = rec([](std::uint8_t* b) { const std::int64_t v = 1LL << 40; std::memcpy(b + 6, &v, 8); });
  const Rec small = rec([](std::uint8_t* b) { const std::int64_t v = 7; std::memcpy(b + 6, &v, 8); });
  EXPECT_GT(compare_records(big.b, small.b, 16, {KeyPart{3, kNumber | (kModeWide << 5), 1, 8, 0}}), 0);
  // Descending turns the order round.
  EXPECT_LT(compare_records(big.b, small.b, 16, {KeyPart{3, kNumber | (kModeWide << 5), -1, 8, 0}}), 0);
  // Dates as text YYYYMMDD; a blank first is the smallest.
  Rec d1, d2, blank;
  std::memcpy(d1.b, "20231231", 8);
  std::memcpy(d2.b, "20240101", 8);
  std::memcpy(blank.b, "        ", 8);
  const SortKey dates{KeyPart{0, kText | (kModeDate << 5), 1, 8, 0}};
  EXPECT_LT(compare_records(d1.b, d2.b, 16, dates), 0);
  EXPECT_LT(compare_records(blank.b, d1.b, 16, dates), 0);
  // A period of length 1 compares modulo 12.
  const Rec p13 = rec([](std::uint8_t* b) { b[14] = 13 << 4; }), p2 = rec([](std::uint8_t* b) { b[14] = 2 << 4; });
  EXPECT_LT(compare_records(p13.b, p2.b, 16, {KeyPart{7, kPeriod, 1, 1, 0}}), 0);
  // Two parts: the first that differs decides.
  EXPECT_EQ(compare_records(x.b, x.b, 16, {bits, KeyPart{1, kNumber | (kModeNarrow << 5), 1, 4, 0}}), 0);
}

TEST(SortKeys, CheckSortKey) {
  const SortKey key{KeyPart{0, kText, 1, 10, 0}};
  SortKey other = key;
  other[0].direction = -1;
  struct Case {
    SortKey stored;
    bool flag;
    std::uint32_t prefix, count;
    bool header;
    int want;
  } cases[] = {
      {key, true, 10, 10, true, 0},
      {key, false, 10, 10, true, 2},  // the prefix covers all, but the flag is clear
      {key, true, 4, 10, true, 2},
      {other, true, 10, 10, true, 1},
      {{}, true, 10, 10, true, 1},
      {key, true, 10, 10, false, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(check_sort_key(c.stored, c.flag, c.prefix, c.count, key, c.header), c.want);
}

// A table of 4-byte records holding their 32-bit key.
struct Table {
  std::vector<std::int32_t> keys;
  std::uint32_t reads = 0;
  RecordReader reader() {
    return [this](std::uint32_t n, std::uint8_t* b) {
      if (n < 1 || n > keys.size()) return false;
      ++reads;
      std::memcpy(b, &keys[n - 1], 4);
      return true;
    };
  }
};
const SortKey kNumberKey{KeyPart{0, kNumber | (kModeNarrow << 5), 1, 4, 0}};

TEST(SortKeys, SortedPrefixExtendsUntilOrderBreaks) {
  Table t{{1, 2, 3, 4, 5, 6}};
  PrefixExtension e = extend_sorted_prefix(3, 6, 4, kNumberKey, t.reader());
  EXPECT_EQ(e.sorted_prefix, 6u);
  EXPECT_FALSE(e.order_broken);
  t.keys = {1, 2, 3, 4, 2, 6};
  e = extend_sorted_prefix(3, 6, 4, kNumberKey, t.reader());
  EXPECT_EQ(e.sorted_prefix, 4u);
  EXPECT_TRUE(e.order_broken);
}

TEST(SortKeys, SearchReadsLogarithmicallyThenScans) {
  Table t;
  for (int i = 0; i < 1000000; ++i) t.keys.push_back(2 * i);
  auto probe = [](std::int32_t v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    return std::vector<std::uint8_t>(b, b + 4);
  };
  const auto hit = probe(2 * 765432);
  KeySearch s = search_by_key(hit.data(), 1000000, 1000000, 4, kNumberKey, t.reader());
  ASSERT_TRUE(s.found);
  EXPECT_EQ(*s.found, 765433u);
  EXPECT_LE(s.reads, 22u);
  const auto miss = probe(7);
  s = search_by_key(miss.data(), 1000000, 1000000, 4, kNumberKey, t.reader());
  EXPECT_FALSE(s.found);
  EXPECT_LE(s.reads, 22u);
  // An unsorted tail is scanned after the prefix.
  t.keys = {1, 3, 5, 9, 4};
  s = search_by_key(probe(4).data(), 4, 5, 4, kNumberKey, t.reader());
  ASSERT_TRUE(s.found);
  EXPECT_EQ(*s.found, 5u);
}

}  // namespace
}  // namespace telun::data
