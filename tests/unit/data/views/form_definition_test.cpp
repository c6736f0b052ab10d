// form_definition_test.cpp — option strings and item lines of record form definitions.
#include <gtest/gtest.h>

#include "data/views/form_definition.h"

namespace telun::data::views::test {
namespace {

// Checks the reading of record forms from the bottom up: two-letter mnemonics become slot numbers,
// option strings fill an OptionSlots, and whole definitions become options and items or an error
// number. The mnemonic tables are plain strings of pairs, so a slot is half the position of its
// pair. A lookup returns one slot, so a mnemonic standing twice in a table would fail at one of
// its places.
TEST(FormOptions, TablesHaveTheirMnemonicsOnce) {
  for (const std::string_view table : {kFormOptionTable, kItemOptionTable}) {
    for (std::size_t i = 0; i + 1 < table.size(); i += 2)
      EXPECT_EQ(option_slot(table, table.substr(i, 2)), static_cast<int>(i / 2)) << table.substr(i, 2);
  }
  EXPECT_EQ(kFormOptionTable.size() / 2, static_cast<std::size_t>(kFormOptionCount));
  EXPECT_EQ(kItemOptionTable.size() / 2, static_cast<std::size_t>(kItemOptionCount));
  // Only even places count: "uo" is a mnemonic, the "du" that spans "ad uo" is not.
  EXPECT_EQ(option_slot(kFormOptionTable, "du"), -1);
  EXPECT_EQ(option_slot(kFormOptionTable, "PT"), 61);
}

TEST(FormOptions, ValuesAndErrors) {
  struct Case {
    const char* text;
    bool ok;
    int slot;
    std::int32_t value;
  };
  // Blanks and commas both separate options, and an option without a number, such as nn, stores 1.
  const Case cases[] = {
      {"po:12", true, fo::kStart, 12},
      {"qd nu,po:3", true, fo::kStart, 3},
      {"nn", true, fo::kNoNew, 1},
      {"co:174 kk", true, fo::kColor, 174},
      {"xx", false, 0, 0},
      {"po:1a", false, 0, 0},
  };
  for (const Case& c : cases) {
    OptionSlots slots;
    std::string bad;
    ASSERT_EQ(parse_options(c.text, kFormOptionTable, slots, bad), c.ok) << c.text;
    // For a text that must fail only the offending part in bad is checked; the zeros in slot and
    // value are not read.
    if (!c.ok) {
      EXPECT_FALSE(bad.empty());
      continue;
    }
    EXPECT_TRUE(slots.given[c.slot]) << c.text;
    EXPECT_EQ(slots.value[c.slot], c.value) << c.text;
  }
}

TEST(FormOptions, HooksNameTheirSubroutine) {
  OptionSlots slots;
  std::string bad;
  ASSERT_TRUE(parse_options("np,ca:kontrola", kItemOptionTable, slots, bad));
  EXPECT_EQ(slots.hook, "kontrola");
  EXPECT_TRUE(slots.hook_call);
  // slots still holds the result of the line before, so the false below also shows that parsing
  // clears the earlier hook_call.
  ASSERT_TRUE(parse_options("go:spocti", kItemOptionTable, slots, bad));
  EXPECT_FALSE(slots.hook_call);
  EXPECT_FALSE(parse_options("go", kItemOptionTable, slots, bad));  // no name
}

TEST(FormDefinitionLines, ItemsWithTheirParts) {
  const std::vector<std::string_view> lines = {
      "nn po:2",
      "; a remark",
      "3, 2, \"Jméno:\", jmeno",
      "4, 2, \"Datum:\", datum, 10, \"99.99.9999\" zf go:den",
      "",
      "5,2,\"Cena \"\"s DPH\"\":\",cena,12,ca:dph",
  };
  FormDefinition d;
  const DefinitionError e = parse_form_definition(lines, d);
  ASSERT_EQ(e.error, 0) << e.detail;
  EXPECT_TRUE(d.options.given[fo::kNoNew]);
  ASSERT_EQ(d.items.size(), 3u);
  EXPECT_EQ(d.items[0].row, 3);
  EXPECT_EQ(d.items[0].field, "jmeno");
  // An item that gives no width gets 0.
  EXPECT_EQ(d.items[0].width, 0);
  EXPECT_EQ(d.items[1].picture, "99.99.9999");
  EXPECT_TRUE(d.items[1].options.given[io::kZeroFill]);
  EXPECT_EQ(d.items[1].options.hook, "den");
  // A doubled quote inside a quoted label stands for one quote and does not end the label.
  EXPECT_EQ(d.items[2].label, "Cena \"s DPH\":");
  EXPECT_EQ(d.items[2].width, 12);
  EXPECT_TRUE(d.items[2].options.hook_call);
  // Lines are counted from 1 over the whole definition, with the options, the remark and the empty
  // line included, so the third item reports 6.
  EXPECT_EQ(d.items[2].source_line, 6);
}

TEST(FormDefinitionLines, BadLines) {
  struct Case {
    std::vector<std::string_view> lines;
    int error;
  };
  // An item line with a missing or unusable part gives 12, an unknown option gives 4, whether it
  // belongs to the form or to an item.
  const Case cases[] = {
      {{"zz", "3, 2, jmeno"}, 12},               // no label
      {{"-", "3, \"Jméno:\", jmeno"}, 12},        // no column
      {{"-", "3, 2, \"Jméno:, jmeno"}, 12},       // open quote
      {{"-", "0, 2, \"Jméno:\", jmeno"}, 12},     // row 0
      {{"-", "3, 2, \"Jméno:\", jmeno, 5, qq"}, 4},  // unknown item option
      {{"ab"}, 4},                                 // unknown form option
  };
  for (const Case& c : cases) {
    FormDefinition d;
    EXPECT_EQ(parse_form_definition(c.lines, d).error, c.error) << c.lines.back();
  }
}

}  // namespace
}  // namespace telun::data::views::test
