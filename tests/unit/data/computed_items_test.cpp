// computed_items_test.cpp — computed items and conditions of structures evaluated against
// records of real tables, and field values as the language's numbers.
#include <gtest/gtest.h>

#include "error_of.h"
#include "data/computed_items.h"
#include "data/field_numbers.h"
#include "data/field_values.h"
#include "data/rdf_parser.h"
#include "data/structure_code_page.h"
#include "data/table_file.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "screen/charset.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

// Builds small tables from structure text, reads their records back and checks what computed
// items, conditions and field conversions yield. The goods table is written, closed and opened
// again, so its items are evaluated from the structure kept in the file, not from the one just
// parsed. The conversion tests need no table and work on bare record buffers. The code-page tests
// switch the run code page while a structure is made and then put it back, so that opening the
// file has to convert names and expressions.
const char* kGoodsRdf =
    "20 3\n"
    "jmeno 2 2 0 10 32 10 32\n"
    "cena 4 7 200 4 32 9 32\n"
    "pocet 4 9 0 2 32 5 32\n"
    "datum 10 10 0 4 32 10 32\n"
    "celkem 6 1 200 0 32 10 32\n"
    "cena*pocet\n"
    "popis 6 1 0 0 32 20 32\n"
    "jmeno|\" x\"\n"
    "drahe 6/1 1 0 0 32 1 32\n"
    "cena > 100 & jmeno = \"ch\"\n"
    "rok 6 1 0 0 32 4 32\n"
    "datum/372+1830\n"
    "$\n";

class ComputedItemsTest : public TableTest {
 protected:
  // Number format, expression cache and variables outlive a single test. Without the resets, a
  // program variable "cena" stored by one test or an expression cached for another structure could
  // reach the next test in the same process.
  void SetUp() override {
    TableTest::SetUp();
    install_computed_items();
    lang::set_number_format(4, false);
    lang::clear_expression_cache();
    lang::variables().reset();
  }

  // The goods table with two records, opened again from its file.
  std::unique_ptr<TableFile> goods() {
    const std::string file = path("zbozi.rda");
    {
      auto t = TableFile::create(file, parse_rdf(kGoodsRdf));
      add(*t, "chleba", 12550, 3, 70000);
      add(*t, "mouka", 2990, 10, 71000);
      t->close();
    }
    return TableFile::open(file);
  }

  // The price comes in hundredths: 12550 with scale 2 is 125.50. `day` counts 372 days to a year
  // (12 months of 31) from 1830: 70000 = 188 * 372 + 64 and 64 = 2 * 31 + 2, which is 3 March
  // 2018.
  static void add(TableFile& t, const std::string& name, std::int64_t cents, int count, int day) {
    const Structure& s = t.structure();
    std::vector<std::uint8_t> r(t.record_length(), 0);
    const std::uint32_t n = t.record_length();
    EXPECT_TRUE(set_text(s.field(s.find_field("jmeno")), r.data(), n, name));
    EXPECT_TRUE(set_field_num(s.field(s.find_field("cena")), r.data(), n, lang::Num::scaled_value(cents, 2)));
    EXPECT_TRUE(set_field_num(s.field(s.find_field("pocet")), r.data(), n, lang::Num::integer(count)));
    EXPECT_TRUE(set_field_num(s.field(s.find_field("datum")), r.data(), n, lang::Num::integer(day)));
    t.append(r.data());
  }

  // A computed item has size 0 in the structure text and no stored bytes to look at, so its text
  // is worked out from the whole record, which must therefore be read first and be live.
  static std::string item(TableFile& t, std::uint32_t record, const char* name) {
    std::vector<std::uint8_t> r(t.record_length());
    EXPECT_EQ(t.read(record, r.data()), kRecordLive);
    const int field = t.structure().find_field(name);
    EXPECT_GE(field, 0) << name;
    return computed_value_text(t.structure(), field, r.data(), t.record_length());
  }
};

// Expected values by hand: 125.50 * 3 = 376.50 and 29.90 * 10 = 299.00. "drahe" holds for record 1
// although its name is "chleba", so `=` against "ch" is satisfied by a matching beginning. For
// "rok", 71000 / 372 is 190.86 and the result is 2020, so the fraction is dropped; rounding would
// give 2021.
TEST_F(ComputedItemsTest, ItemsOfStoredStructureEvaluateAgainstRecords) {
  auto t = goods();
  struct Case {
    std::uint32_t record;
    const char* item;
    const char* expected;
  } cases[] = {
      {1, "celkem", "376.50"},  {2, "celkem", "299.00"},
      {1, "popis", "chleba x"}, {2, "popis", "mouka x"},
      {1, "drahe", "y"},        {2, "drahe", "n"},  // 29.90 is not above 100
      {1, "rok", "2018"},       {2, "rok", "2020"},
  };
  for (const Case& c : cases) EXPECT_EQ(item(*t, c.record, c.item), c.expected) << c.item << " of " << c.record;
}

// An item's block starts `aux` words after the field's own descriptor. Its word 3 holds the code's
// length in bytes, and its word 2 the code's position, counted in words from the block's start.
TEST_F(ComputedItemsTest, StoredBlockKeepsCompiledCode) {
  auto t = goods();
  const Structure& s = t->structure();
  const int field = s.find_field("celkem");
  const std::size_t block = s.descriptor_offset(field) + s.field(field).aux;
  ASSERT_EQ(s.word(block + 3), 2u + 10u);  // result kind and the text "cena*pocet"
  EXPECT_EQ(s.word(s.word(block + 2) + block), 202u);
  const int condition = s.find_field("drahe");
  // A condition uses the same block layout; it is told apart by the low byte of its first code
  // word.
  const std::size_t cblock = s.descriptor_offset(condition) + s.field(condition).aux;
  EXPECT_EQ(s.word(s.word(cblock + 2) + cblock) & 0xFF, kConditionPrefix);
}

// The field must win over the variable inside the item: taking the variable would give 5 * 3 = 15
// instead of 376.50. Afterwards the plain expression "cena" must still see 5, and the variables'
// level must read 0.
TEST_F(ComputedItemsTest, ProgramVariablesOfTheSameNameStayUntouched) {
  auto t = goods();
  lang::variables().store_number("cena", lang::Num::integer(5));
  EXPECT_EQ(item(*t, 1, "celkem"), "376.50");
  std::size_t pos = 0;
  EXPECT_EQ(lang::number_text(lang::eval_number("cena", pos)), "5");
  EXPECT_EQ(lang::variables().level(), 0);
}

// Some faults are raised while the structure text is parsed, others only when the item is
// evaluated. An unknown name and text left over after a complete expression belong to the second
// group, so such a structure parses without an error.
TEST_F(ComputedItemsTest, BadItemsAreErrors) {
  struct Case {
    const char* item_line;
    const char* text;
    bool at_parse;
    int error;
  } cases[] = {
      {"x 6 1 0 0 32 5 32", "cena*(pocet", true, kErrParenthesis},
      {"x 6/1 1 0 0 32 1 32", "cena ?? 3", true, kErrOperator},
      {"x 6/1 1 0 0 32 1 32", "nic = 3", false, kErrNoSuchVariable},
      {"x 6 1 0 0 32 5 32", "nic*2", false, kErrNoSuchVariable},
      {"x 6 1 0 0 32 5 32", "cena*2 pocet", false, kErrOperator},  // text left over
  };
  for (const Case& c : cases) {
    const std::string rdf = std::string("20 3\ncena 4 7 200 4 32 9 32\npocet 4 9 0 2 32 5 32\n") + c.item_line +
                            "\n" + c.text + "\n$\n";
    // Stays 0 when nothing is thrown, which then fails the comparison below, since each case
    // expects an error.
    int error = 0;
    try {
      const Structure s = parse_rdf(rdf);
      // Reached only if parsing succeeded, so it catches an error that comes later than the case
      // says.
      EXPECT_FALSE(c.at_parse) << c.text;
      std::vector<std::uint8_t> r(s.record_bytes(), 0);
      computed_value(s, s.find_field("x"), r.data(), std::uint32_t(r.size()));
    } catch (const RunError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Worked cases: 12.345 in a field of two decimals becomes 12.35; a one-byte field takes neither
// 256 nor -1; the four-bit field takes 9 but not 16, its largest value being 15. The month number
// 12 * 180 + 4 counts from January 1840, so it is month index 4 of 2020, shown as 05/2020.
TEST(FieldNumbers, RoundTripThroughLangNumbers) {
  lang::set_number_format(4, false);
  struct Case {
    const char* field_line;
    lang::Num in;
    const char* text;       // field_text after the store
    bool fits = true;
  } cases[] = {
      {"a 4 1 200 4 32 9 32", lang::Num::scaled_value(-12345, 2), "-123.45"},
      {"a 4 1 200 4 32 9 32", lang::Num::scaled_value(12345, 3), "12.35"},  // rounded to the field
      {"a 4 1 0 8 32 9 32", lang::Num::integer(1234567890123), "1234567890123"},
      {"a 5 1 0 1 32 3 32", lang::Num::integer(256), "", false},
      {"a 5 1 0 1 32 3 32", lang::Num::integer(-1), "", false},
      {"a 12 1 300 8 32 9 32", lang::Num::real_value(2.5, 3), "2.500"},
      {"a 12 1 200 8 32 9 32", lang::Num::scaled_value(125, 1), "12.50"},
      {"a 10 1 0 4 32 9 32", lang::Num::integer(70000), "3.3.2018"},
      {"a 3 1 0 2 32 6 32", lang::Num::integer(12 * 180 + 4), "05/2020"},
      {"a 1 1 3 4 32 2 32", lang::Num::integer(9), "9"},
      {"a 1 1 3 4 32 2 32", lang::Num::integer(16), "", false},
  };
  for (const Case& c : cases) {
    const Structure s = parse_rdf(std::string("4 1\n") + c.field_line + "\n$\n");
    std::vector<std::uint8_t> r(s.record_bytes(), 0);
    const Field f = s.field(0);
    ASSERT_EQ(set_field_num(f, r.data(), std::uint32_t(r.size()), c.in), c.fits) << c.field_line;
    if (!c.fits) continue;
    EXPECT_EQ(field_text(f, r.data(), std::uint32_t(r.size())), c.text) << c.field_line;
    const auto back = field_num(f, r.data(), std::uint32_t(r.size()));
    ASSERT_TRUE(back);
    // Compares stored bytes instead of numbers, because a rounded input such as 12.345 cannot come
    // back as it was. The buffer starts zeroed like the first one, so a store that touched bytes
    // outside the field in only one of the passes would show as well.
    std::vector<std::uint8_t> again(r.size(), 0);
    ASSERT_TRUE(set_field_num(f, again.data(), std::uint32_t(again.size()), *back));
    EXPECT_EQ(again, r) << c.field_line;
  }
}

// The stored words have their low byte first: 0xE4 0x07 is 0x07E4 = 2020, and 0x39 0x30 is 0x3039
// = 12345. Reading and storing again must give the same six bytes under both number precisions, so
// the conversion may not lose tenths at the lower one.
TEST(FieldNumbers, DateTimeFieldsHoldTheDateAndTimeNumber) {
  for (const int precision : {4, 8}) {
    lang::set_number_format(precision, false);
    const Structure s = parse_rdf("4 1\nt 18 1 0 6 32 21 32\n$\n");
    const Field f = s.field(0);
    std::uint8_t r[8] = {};
    const std::uint8_t stored[6] = {0xE4, 0x07, 0x4D, 0x01, 0x39, 0x30};  // 2020; hour 333; 12345 tenths
    std::memcpy(r, stored, 6);
    const auto n = field_num(f, r, sizeof r);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->kind, lang::Num::Kind::date_time);
    std::uint8_t back[8] = {};
    ASSERT_TRUE(set_field_num(f, back, sizeof back, *n));
    EXPECT_EQ(std::memcmp(back, stored, 6), 0) << precision;
    // Zero is the empty date and time and is accepted; any other plain integer, here 7, has no
    // date-time meaning for the field and is refused.
    EXPECT_TRUE(set_field_num(f, back, sizeof back, lang::Num::integer(0)));
    EXPECT_EQ(field_text(f, back, sizeof back), "");
    EXPECT_FALSE(set_field_num(f, back, sizeof back, lang::Num::integer(7)));
  }
  // The loop leaves precision 8 set, which would carry over to later tests.
  lang::set_number_format(4, false);
}

}  // namespace
}  // namespace telun::data::test

namespace telun::data::test {
namespace {

// A structure as a run time working in code page 1250 writes it: "čena" and an item "čena*2".
Structure cp1250_structure() {
  // The letter is first brought into code page 0, since the structure text is parsed while that
  // page is the run page.
  const char c = char(screen::convert_char(0xE8, 5, 0));
  Structure s = parse_rdf(std::string("10 4\n") + c + "ena 4 1 0 4 32 9 32\ndvakrat 6 1 0 0 32 9 32\n" + c + "ena*2\n$\n");
  // Page 5 is in force only for the adaptation. Going back to 0 makes the structure foreign to the
  // run, which is what the tests below need when they open the file.
  screen::set_code_page(5);
  adapt_to_run_code_page(s, "cp1250");
  screen::set_code_page(0);
  return s;
}

// The name goes from page 0 to page 5 in the written structure, where it starts with byte 0xE8,
// and back to page 0 on opening. The item refers to the field by name, so 21 * 2 = 42 comes out
// only if the expression was converted along with the field name.
TEST_F(ComputedItemsTest, StructureOfAnotherCodePageIsConverted) {
  const std::string file = path("cp.rda");
  {
    auto t = TableFile::create(file, cp1250_structure());
    std::vector<std::uint8_t> r(t->record_length(), 0);
    set_field_num(t->structure().field(0), r.data(), t->record_length(), lang::Num::integer(21));
    t->append(r.data());
  }
  const Structure written = cp1250_structure();
  EXPECT_EQ(written.field(0).name, "\xE8" "ena");
  EXPECT_EQ(written.code_page(), 5);
  auto t = TableFile::open(file);
  const std::string name = std::string(1, char(screen::convert_char(0xE8, 5, 0))) + "ena";
  EXPECT_EQ(t->structure().find_field(name), 0);
  EXPECT_EQ(t->structure().code_page(), 0);
  EXPECT_EQ(item(*t, 1, "dvakrat"), "42");
}

// Opening converts the structure and compiles its items anew. When the new code does not match the
// stored length, the load must stop with error 388 and a warning instead of going on with a wrong
// item.
TEST_F(ComputedItemsTest, ItemThatNoLongerFitsFailsTheLoad) {
  Structure s = cp1250_structure();
  // Field 1 is "dvakrat"; word 3 of its block is the code length, as in
  // StoredBlockKeepsCompiledCode.
  const std::size_t block = s.descriptor_offset(1) + s.field(1).aux;
  s.set_word(block + 3, 1);  // stored code shorter than what the conversion compiles
  const std::string file = path("cp.rda");
  TableFile::create(file, s)->close();
  std::string shown;
  settings().warning = [&](const std::string& text) { shown = text; };
  EXPECT_EQ(telun::test::error_of([&] { TableFile::open(file); }), 388);
  EXPECT_EQ(shown, kComputedItemMismatch);
}

}  // namespace
}  // namespace telun::data::test
