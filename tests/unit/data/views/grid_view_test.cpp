// The view over a table: conditions, sorting, statistics, the layout file and typed cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "data/collation.h"
#include "data/field_values.h"
#include "data/rdf_parser.h"
#include "data/table_file.h"
#include "data/table_vars.h"
#include "data/views/grid_cell_input.h"
#include "data/views/grid_layout.h"
#include "data/views/grid_view.h"
#include "platform/os/text.h"

namespace telun::data::views {
namespace {

// Builds small tables on disk and checks what a GridView makes of them: which rows it shows, in
// what order and with what statistics. Column conditions, negation and sorting are set on the view
// first, and rebuild() then works out the rows that the tests read back. Two further tests turn a
// layout into text and back and store typed text in a bare record. Rows are counted from 0 and
// records from 1, which matters wherever the two meet.
constexpr const char* kRdf =
    "30 4\n"
    "jmeno 2 2 0 12 32 12 32\n"
    "mesto 2 8 0 10 32 10 32\n"
    "castka 4 13 200 4 32 9 32\n"
    "datum 10 15 0 4 32 10 32\n"
    "$\n";

struct Row {
  const char* name;
  const char* town;
  std::int64_t amount;  // hundredths
};

class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/telun_grid_XXXXXX";
    dir_ = ::mkdtemp(pattern);
    path_ = dir_ + "/zak.rda";
    const Structure s = parse_rdf(kRdf);
    auto t = TableFile::create(path_, s);
    const Row rows[] = {{"Novak", "Praha", 12050}, {"Svoboda", "Brno", 500}, {"Dvorak", "Praha", 99900},
                        {"Cerny", "Ostrava", 500}, {"Prochazka", "Brno", 100}};
    for (const Row& r : rows) {
      std::vector<std::uint8_t> rec(t->record_length(), 0);
      // These names are plain ASCII and need no conversion to the internal encoding, unlike those
      // in the sorting test with accents.
      set_text(s.field(0), rec.data(), t->record_length(), r.name);
      set_text(s.field(1), rec.data(), t->record_length(), r.town);
      set_number(s.field(2), rec.data(), t->record_length(), Scaled{r.amount, 2});
      t->append(rec.data());
    }
    // Record 5 is Prochazka. It separates the views that show deleted records from those that hide
    // them, and the statistics from the row count.
    t->set_deleted(5, true);
    t->close();
    // The table is opened under a name and closed by that name in TearDown; table_ only points at
    // it and must not be used after that.
    table_ = &open_table("gridtest", path_, OpenMode::read_write, "", 0);
  }
  void TearDown() override {
    close_table("gridtest");
    std::filesystem::remove_all(dir_);
  }
  // Collects the first column in the view's row order, so one comparison checks both the selection
  // and the sorting. rec starts empty and gets its size from read_row.
  std::vector<std::string> names(GridView& v) {
    std::vector<std::string> out;
    std::vector<std::uint8_t> rec;
    for (std::uint32_t r = 0; r < v.row_count(); ++r) {
      v.read_row(r, rec);
      out.push_back(cell_text(v.structure(), 0, rec.data(), table_->length()));
    }
    return out;
  }
  std::string dir_, path_;
  OpenTable* table_ = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(GridViewTest, ColumnConditionsNegationAndNoMatch) {
  GridView v(*table_, GridView::default_columns(table_->file->structure()), "", false);
  ASSERT_TRUE(v.rebuild());
  EXPECT_EQ(v.row_count(), 5u);  // deleted records are shown
  // A negated condition takes all the other rows, the deleted Prochazka among them. "VO" is found
  // inside Svoboda and Dvorak whatever the case, and 5.00 matches the two amounts stored as 500
  // hundredths.
  struct Case {
    int column;
    ColumnCondition::Kind kind;
    std::vector<std::string> values;
    bool negated;
    Names want;
  } cases[] = {
      {1, ColumnCondition::Kind::equal, {"Praha"}, false, {"Novak", "Dvorak"}},
      {1, ColumnCondition::Kind::equal, {"Praha"}, true, {"Svoboda", "Cerny", "Prochazka"}},
      {0, ColumnCondition::Kind::contains, {"VO"}, false, {"Svoboda", "Dvorak"}},  // folded
      {1, ColumnCondition::Kind::one_of, {"Brno", "Ostrava"}, false, {"Svoboda", "Cerny", "Prochazka"}},
      {2, ColumnCondition::Kind::equal, {"5.00"}, false, {"Svoboda", "Cerny"}},
  };
  for (const Case& c : cases) {
    // Conditions on different columns hold together, so those of the case before must be cleared
    // first.
    for (GridColumn& col : v.columns()) col.condition = ColumnCondition{};
    v.columns()[static_cast<std::size_t>(c.column)].condition = {c.kind, c.values, c.negated};
    ASSERT_TRUE(v.rebuild());
    EXPECT_EQ(names(v), c.want);
  }
  // Negating the whole user condition; the program's condition always holds.
  for (GridColumn& col : v.columns()) col.condition = ColumnCondition{};
  v.columns()[1].condition = {ColumnCondition::Kind::equal, {"Praha"}, false};
  v.set_negated(true);
  ASSERT_TRUE(v.rebuild());
  EXPECT_EQ(names(v), (Names{"Svoboda", "Cerny", "Prochazka"}));
  v.set_negated(false);
  v.columns()[1].condition = {ColumnCondition::Kind::equal, {"Plzen"}, false};
  EXPECT_FALSE(v.rebuild());  // nothing satisfies it: the caller restores the previous ones

  // The third argument is the program's own condition, and true as the last one hides deleted
  // records.
  GridView g(*table_, GridView::default_columns(table_->file->structure()), "mesto = \"Brno\"", true);
  ASSERT_TRUE(g.rebuild());
  EXPECT_EQ(names(g), (Names{"Svoboda"}));  // Prochazka is deleted and hidden
  std::vector<std::uint8_t> rec;
  g.read_row(0, rec);
  EXPECT_TRUE(g.global_holds(rec.data()));
  // Changes only the copy in rec. global_holds judges the bytes it is given, which is how an
  // edited record can be tested before it is written.
  set_text(g.structure().field(1), rec.data(), table_->length(), "Praha");
  EXPECT_FALSE(g.global_holds(rec.data()));
  // The amount of Svoboda is 5.00, so the new user condition does not hold for it.
  g.set_user_condition("castka > 1000");
  EXPECT_TRUE(g.user_holds(rec.data()) == false);
}

TEST_F(GridViewTest, SortingByRankAndDirection) {
  GridView v(*table_, GridView::default_columns(table_->file->structure()), "", false);
  // The order of the calls sets the rank: the amount decides first, and the name only between
  // Svoboda and Cerny, who both have 5.00.
  v.sort_by(2, 1);  // amount ascending, then name descending among equal amounts
  v.sort_by(0, 2);
  ASSERT_TRUE(v.rebuild());
  EXPECT_EQ(names(v), (Names{"Prochazka", "Svoboda", "Cerny", "Novak", "Dvorak"}));
  // Without the amount the name moves up to first rank and keeps its descending direction.
  v.unsort(2);
  ASSERT_TRUE(v.rebuild());
  EXPECT_EQ(names(v), (Names{"Svoboda", "Prochazka", "Novak", "Dvorak", "Cerny"}));
  // Record 1 is Novak, third in the descending order and so row 2.
  EXPECT_EQ(v.row_of_record(1), 2);
  v.unsort_all();
  ASSERT_TRUE(v.rebuild());
  EXPECT_EQ(v.record_at(0), 1u);
}

// Texts sharing a start, with the digraph ch right after it, accents and letter case: the
// packed keys of a one-column sort must give the order of the Czech comparison.
TEST(GridViewSort, OneTextColumnInCzechOrder) {
  char pattern[] = "/tmp/telun_grid_XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  const Structure s = parse_rdf("30 5\njmeno 2 2 0 20 32 20 32\n$\n");
  // In Czech, ch is a letter of its own after h, so "Novak Chrudos" belongs after "Novak Hugo" and
  // before "Novak Ivo", although its second byte alone would place it among the names with C.
  const char* names[] = {"Novak Cyril", "Novak Chrudos", "Novak cyril", "Novak Hugo", "Novak Čeněk", "Novak",
                         "Novák Adam", "Novak Ivo", "Novak Cyril", "Novak Ch", "Novak C", "Novak Cyrila"};
  auto t = TableFile::create(dir + "/s.rda", s);
  std::vector<std::string> want;
  for (const char* n : names) {
    std::vector<std::uint8_t> rec(t->record_length(), 0);
    set_text(s.field(0), rec.data(), t->record_length(), os::utf8_to_internal(n));
    t->append(rec.data());
    // The expected texts are kept in the internal encoding because compare_czech and cell_text are
    // both used on that form.
    want.push_back(os::utf8_to_internal(n));
  }
  t->close();
  // A stable sort keeps texts that compare as equal in record order, and the view is held to the
  // same.
  std::stable_sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) { return compare_czech(a, b) < 0; });
  OpenTable& table = open_table("gridsort", dir + "/s.rda", OpenMode::read, "", 0);
  for (const int direction : {1, 2}) {
    GridView v(table, GridView::default_columns(table.file->structure()), "", false);
    v.sort_by(0, direction);
    ASSERT_TRUE(v.rebuild());
    std::vector<std::string> got;
    std::vector<std::uint8_t> rec;
    for (std::uint32_t r = 0; r < v.row_count(); ++r) {
      v.read_row(r, rec);
      got.push_back(cell_text(v.structure(), 0, rec.data(), table.length()));
    }
    std::vector<std::string> expected = want;
    // Sorting again with the comparison turned round, instead of reversing the list, leaves equal
    // texts in record order in this direction too.
    if (direction == 2) std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      return compare_czech(a, b) > 0;
    });
    EXPECT_EQ(got, expected) << direction;
  }
  close_table("gridsort");
  std::filesystem::remove_all(dir);
}

TEST_F(GridViewTest, StatisticsAndDistinctValues) {
  GridView v(*table_, GridView::default_columns(table_->file->structure()), "", false);
  v.columns()[1].condition = {ColumnCondition::Kind::equal, {"Praha", "Brno"}, false};
  // Two values need one_of; the kind is set before rebuild(), so the equal in the line above never
  // takes effect.
  v.columns()[1].condition.kind = ColumnCondition::Kind::one_of;
  ASSERT_TRUE(v.rebuild());
  const ColumnStatistics st = v.statistics(2);
  EXPECT_TRUE(st.numeric);
  EXPECT_EQ(st.matching, 3u);  // the deleted Prochazka is not counted
  EXPECT_EQ(st.total, 5u);
  // The sums are whole hundredths: 112450 stands for 1124.50.
  EXPECT_EQ(st.sum, 12050 + 500 + 99900);
  EXPECT_EQ(st.minimum, 500);
  EXPECT_EQ(st.maximum, 99900);
  EXPECT_FALSE(v.statistics(0).numeric);
  // Ostrava is missing because the condition leaves out Cerny's record. Praha occurs twice among
  // the rows but is listed once.
  EXPECT_EQ(v.distinct_values(1, 100), (Names{"Brno", "Praha"}));
}

TEST_F(GridViewTest, LayoutRoundTrip) {
  const Structure& s = table_->file->structure();
  GridLayout l;
  l.styles = {1, 16};
  l.left = 20, l.top = 10, l.width = 600, l.height = 200;
  l.attribute = 7, l.frame_attribute = 112;
  l.heading = "Klienti \"VIP\"";
  // The leading zero makes this octal, so the value is 112, the same as 0x70.
  l.colours[kColourCurrent] = 0160;
  l.colours[kColourEdit] = 0x1F;
  l.fixed = 1;
  l.negated = true;
  l.user_condition = "castka > 10";
  l.columns = GridView::default_columns(s);
  l.columns[0].title = os::utf8_to_internal("Jméno");
  l.columns[1].hidden = true;
  l.columns[2].print_sum = true;
  l.columns[2].sort = 2, l.columns[2].sort_rank = 1;
  // The second value contains a comma and quotes, the characters that separate and enclose values
  // in the text form, so it shows whether quoting survives the round trip.
  l.columns[1].condition = {ColumnCondition::Kind::one_of, {"Praha", "a,\"b\""}, true};
  // The columns now stand in another order than the table's fields, which the layout has to
  // preserve: datum comes first and the titled jmeno last.
  std::swap(l.columns[0], l.columns[3]);
  const std::string text = layout_text(l);
  EXPECT_EQ(text.substr(0, text.find('\r')), "1|16,0020#,0010#,0600#,0200#,<00007>,<00112>,\"Klienti \"\"VIP\"\"\",\"\")}");
  GridLayout back;
  ASSERT_TRUE(parse_layout(text, s, back));
  // Writing the parsed layout out once more compares everything the text form holds in one step.
  EXPECT_EQ(layout_text(back), text);
  EXPECT_EQ(back.columns[0].name, "datum");
  EXPECT_EQ(back.columns[3].title, l.columns[3].title);
  EXPECT_EQ(back.columns[1].condition.values, l.columns[1].condition.values);
  EXPECT_EQ(back.colours[kColourCurrent], 0160);
  // A column the structure lacks is dropped; a field the layout omits comes back hidden.
  GridLayout partial;
  ASSERT_TRUE(parse_layout("1,0000#,0000#,0000#,0000#,<00000>,<00000>,\"\",\"\")}\n{<000>,<000>,<000>,<000>,<000>,<00000>,<000>,<000>}\n"
                           "nosuch,\"x\",5\nmesto,\"Town\",9\n",
                           s, partial));
  // One column comes from the layout and three from the fields it omits; nosuch adds nothing.
  ASSERT_EQ(partial.columns.size(), 4u);
  EXPECT_EQ(partial.columns[0].name, "mesto");
  EXPECT_FALSE(partial.columns[0].hidden);
  EXPECT_TRUE(partial.columns[1].hidden);
  // The flag hl now hides mesto, the only column named. With the omitted fields hidden as well
  // nothing would be left to see, so those three are shown instead.
  ASSERT_TRUE(parse_layout("1,0000#,0000#,0000#,0000#,<00000>,<00000>,\"\",\"\")}\n{<000>,<000>,<000>,<000>,<000>,<00000>,<000>,<000>}\n"
                           "nosuch,\"x\",5\nmesto,\"Town\",9,hl\n",
                           s, partial));
  EXPECT_EQ(std::count_if(partial.columns.begin(), partial.columns.end(), [](const GridColumn& c) { return !c.hidden; }), 3)
      << "a layout that shows no column shows the fields it does not hide";
  EXPECT_FALSE(parse_layout("not a layout\n", s, partial));
}

TEST_F(GridViewTest, TypedCellsCheckedByType) {
  const Structure s = parse_rdf(
      "20 5\nnazev 2 2 0 6 32 6 32\nsuma 4 5 200 4 32 9 32\npocet 5 7 0 2 32 5 32\nden 10 8 0 4 32 10 32\n"
      "mes 3 10 0 2 32 7 32\n$\n");
  // A text is stripped of its outer blanks and cut to the field's six bytes, not refused. Numbers
  // are rounded to the field's decimals, and a two-digit year is completed, 24 to 2024. Each
  // refusal names the part that is wrong: 29.2.2023 fails on the day, 1.13.2024 on the month and
  // 1.1.1700 as a date.
  struct Case {
    int field;
    const char* typed;
    CellRefusal want;
    const char* shown;  // the cell afterwards ("" the record untouched)
  } cases[] = {
      {0, "  Ahoj světe ", CellRefusal::none, "Ahoj s"},
      {1, "-12,5", CellRefusal::none, "-12.50"},
      {1, "12.345", CellRefusal::none, "12.35"},
      {1, "1x", CellRefusal::separator, ""},
      {1, "99999999999", CellRefusal::number, ""},
      {2, "-3", CellRefusal::sign, ""},
      {2, "65535", CellRefusal::none, "65535"},
      {2, "65536", CellRefusal::number, ""},
      {3, "29.2.2024", CellRefusal::none, "29.2.2024"},
      {3, "29.2.2023", CellRefusal::day, ""},
      {3, "1.13.2024", CellRefusal::month, ""},
      {3, "1.1.1700", CellRefusal::date, ""},
      {3, "1.1/2024", CellRefusal::separator, ""},
      {3, "1.1.24", CellRefusal::none, "1.1.2024"},
      {4, "03/2025", CellRefusal::none, "03/2025"},
      {4, "13/2025", CellRefusal::month, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> rec(20, 0);
    // Kept to show that a refused text changes no byte of the record, which comparing the cell's
    // text alone would not prove.
    const std::vector<std::uint8_t> before = rec;
    EXPECT_EQ(store_cell_text(s, c.field, rec.data(), 20, os::utf8_to_internal(c.typed)), c.want) << c.typed;
    if (c.want == CellRefusal::none) EXPECT_EQ(cell_text(s, c.field, rec.data(), 20), os::utf8_to_internal(c.shown)) << c.typed;
    else EXPECT_EQ(rec, before) << c.typed;
  }
  EXPECT_STREQ(refusal_message(CellRefusal::sign), "Číslo nesmí mít znaménko!");
}

}  // namespace
}  // namespace telun::data::views
