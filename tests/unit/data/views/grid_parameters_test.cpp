// The browser's parameter lines, replaceable texts, menu text and key sets.
#include <gtest/gtest.h>

#include "data/views/grid_keys.h"
#include "data/views/grid_options.h"
#include "data/views/grid_texts.h"
#include "input/key_names.h"
#include "platform/os/text.h"

namespace telun::data::views {
namespace {

// Checks the texts that configure the browser: the option line, the line naming table, layout and
// condition, the replacement texts, the menu and the key bindings. Most of the parsers return a
// plain value that is compared directly. The key bindings are shared state instead, so their test
// resets them before it starts and again at its end. Texts in the internal encoding are compared
// after converting the expected UTF-8.
TEST(GridOptions, SlotsFollowTheKeywordOrder) {
  struct Case {
    const char* line;
    GridOption slot;
    std::uint16_t value;
    bool given;
  } cases[] = {
      {"", kOptMenu, 3, false},           // the menu slot defaults to 3
      {"mn:1", kOptMenu, 1, true},
      {"sk:2,dp", kOptFixed, 2, true},
      {"sk:2,dp", kOptShowDeleted, 1, true},
      {"na ww80", kOptWidth, 80, true},
      {"NA", kOptHeading, 1, true},       // mnemonics ignore case
      {"xx:5,bc:172", kOptColour, 172, true},  // unknown mnemonics are skipped
      {"bk. sk:3", kOptFixed, 0, false},  // the line ends at `.`
      {"ak:99999999", kOptStartRecord, 0xFFFF, true},
  };
  // The same line may appear twice in the table to check two of its slots. An option not given
  // leaves 0, or 3 for the menu; the colon may be missing, as in ww80; and a number too large for
  // 16 bits is held at 0xFFFF.
  for (const Case& c : cases) {
    const GridOptions o = parse_grid_options(c.line);
    EXPECT_EQ(o.slot[c.slot], c.value) << c.line;
    EXPECT_EQ(o.given[c.slot], c.given) << c.line;
  }
  EXPECT_TRUE(parse_grid_options("").menu_enabled());
  EXPECT_FALSE(parse_grid_options("mn:1").menu_enabled());
  EXPECT_TRUE(parse_grid_options("nt").wants_heading());
  // The decimal digits of the code are taken as octal ones: 172 gives 64 + 56 + 2 = 122.
  EXPECT_EQ(colour_of_code(172), 1 * 64 + 7 * 8 + 2);
  EXPECT_EQ(colour_of_code(1), 1);
}

TEST(GridOptions, TableAndLayoutLine) {
  struct Case {
    const char* line;
    const char* table;
    const char* layout;
    const char* condition;
  } cases[] = {
      {"zakaz*", "zakaz.rda", "zakaz.grd", ""},
      {"data\\zakaz*, pohled", "data\\zakaz.rda", "pohled.grd", ""},
      {"zakaz.rda,pohled.xyz", "zakaz.rda", "pohled.xyz", ""},
      {"zakaz*,,mesto = \"Praha\"", "zakaz.rda", "zakaz.grd", "mesto = \"Praha\""},
  };
  // The star and a missing extension are filled in as .rda for the table and .grd for the layout,
  // while a given extension stays. A layout left out takes the table's name, but a named one does
  // not take over the table's directory. Everything after the second comma is the condition.
  for (const Case& c : cases) {
    const GridTarget t = parse_grid_target(c.line);
    EXPECT_EQ(t.table, c.table) << c.line;
    EXPECT_EQ(t.layout, c.layout) << c.line;
    EXPECT_EQ(t.condition, c.condition) << c.line;
  }
}

TEST(GridTexts, ReplacementFileSectionsAndRange) {
  GridTexts texts;
  EXPECT_EQ(texts.get(TextTable::messages, msg::kCannotHideAll), os::utf8_to_internal("Nelze skrýt všechny sloupce!"));
  EXPECT_EQ(texts.get(TextTable::titles, title::kDelete), os::utf8_to_internal("RUŠENÍ VĚTY"));
  // A line with a slash ends a section, and the number in front of a text counts within its
  // section. 02 thus belongs to the titles, the third section is empty and 01 == falls in the
  // fourth. The line end is cut off, but the blank after == stays.
  EXPECT_TRUE(texts.replace("01 Cannot hide them all\r\n/\n02 Insert\n/\n/\n01 == \n/\n/\n/\n"));
  EXPECT_EQ(texts.get(TextTable::messages, msg::kCannotHideAll), "Cannot hide them all");
  EXPECT_EQ(texts.get(TextTable::titles, title::kInsertColumn), "Insert");
  EXPECT_EQ(texts.get(TextTable::compare, cmp::kEqual), "== ");
  // A message the file does not mention keeps its built-in text.
  EXPECT_EQ(texts.get(TextTable::messages, msg::kNoHidden), os::utf8_to_internal("Nejsou žádné skryté sloupce!"));
  // An item past its table's size: nothing of the file is taken.
  GridTexts other;
  EXPECT_FALSE(other.replace("01 changed\n/\n99 too far\n/\n"));
  EXPECT_EQ(other.get(TextTable::messages, msg::kCannotHideAll), os::utf8_to_internal("Nelze skrýt všechny sloupce!"));
}

TEST(GridMenu, BuiltInMenuHoldsEveryCommand) {
  const std::vector<GridMenuItem> items = parse_grid_menu(builtin_grid_menu());
  int groups = 0, commands = 0;
  // Code 0 marks a group heading; any other code is a command.
  for (const GridMenuItem& i : items) (i.code ? commands : groups)++;
  EXPECT_EQ(groups, 5);
  EXPECT_EQ(commands, 32);
  EXPECT_EQ(items[1].code, 103);
  EXPECT_EQ(items[1].title, os::utf8_to_internal("Reset třídění"));
  EXPECT_EQ(items.back().code, 400);
}

TEST(GridKeys, DefaultsAndRebinding) {
  reset_grid_keys();
  const auto code = [](const char* m) { return *input::key_code_of(m); };
  EXPECT_EQ(grid_action(code("NA")), kActUp);
  EXPECT_EQ(grid_action(code("FA")), kActMenu);
  EXPECT_EQ(grid_action(code("F0")), kActNone);  // the run time's calculator
  EXPECT_EQ(grid_action(code("AAS")), 202);
  EXPECT_EQ(grid_action('x'), kActNone);
  // The result is the entry that failed, or an empty string when all were taken. An action is
  // given by name or by number, and 0203 is the command 203.
  EXPECT_EQ(bind_grid_keys(KeySet::alt, "S=0203, F2=info"), "");
  EXPECT_EQ(grid_action(code("AAS")), 203);
  EXPECT_EQ(grid_action(code("AF2")), kActInfo);
  EXPECT_EQ(bind_grid_keys(KeySet::ctrl, "S="), "");  // unbound
  EXPECT_EQ(grid_action(code("CCS")), kActNone);
  EXPECT_EQ(bind_grid_keys(KeySet::none, "x=edit"), "");
  EXPECT_EQ(grid_action('x'), kActEdit);
  // A bad entry changes nothing of the set.
  EXPECT_EQ(bind_grid_keys(KeySet::shift, "F3=0999, F4=up"), "F3=0999");
  EXPECT_EQ(grid_action(code("SF4")), 302);
  EXPECT_EQ(bind_grid_keys(KeySet::none, "nokey=up"), "nokey=up");
  EXPECT_EQ(bind_grid_keys(KeySet::alt, ""), "");  // the set's defaults back
  EXPECT_EQ(grid_action(code("AAS")), 202);
  // The bindings outlive the test, so 'x' must not stay bound for whatever runs next.
  reset_grid_keys();
  EXPECT_EQ(grid_action('x'), kActNone);
}

}  // namespace
}  // namespace telun::data::views
