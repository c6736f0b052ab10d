// The conditions of a table view: the builder's text form compiled over a table, the limits,
// the write guard's answers, the builder driven by keys, and the count and column statistics.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/column_statistics.h"
#include "data/condition_builder.h"
#include "data/field_values.h"
#include "data/rdf_parser.h"
#include "data/table_file.h"
#include "data/view_conditions.h"
#include "input/key_codes.h"
#include "lang/value/number.h"
#include "lang/vm/interactive.h"
#include "platform/headless/headless_host.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "screen/screen_dump.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data {
namespace {

// Stores four records in a table on disk and checks which of them a condition text selects, by
// count, by the write guard's answer and by column statistics. The fixture creates and reopens the
// table, and a test then sets texts on a ViewConditions over table_. Where the code under test
// asks the user something, type() must queue the keys beforehand, since they are read in order.
// The expected numbers are worked out by hand from kRows, except in the long table, which counts
// its own.
constexpr const char* kRdf =
    "30 6 ~\nnazev 2 2 0 20 58 20 32\ncena 4 12 200 4 32 9 32\npocet 4 14 0 4 32 6 32\n$\n";

struct Row {
  const char* nazev;
  std::int64_t cena;  // in hundredths
  std::int64_t pocet;
};
// Record numbers follow this order from 1, so švestky is record 3 and jahody record 4. Two names
// start with j and two carry accents or a capital, which is what the text comparisons have to tell
// apart.
constexpr Row kRows[] = {{"jablka", 1250, 3}, {"Hrušky", 2000, 7}, {"švestky", 75, 120}, {"jahody", 9900, 1}};

class ViewConditionsTest : public test::TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    screen::ScreenSetup setup;
    setup.mode = 13;
    setup.width = 640, setup.height = 400;
    // bottom_rows() later reads the builder's hint rows back from this screen.
    screen::init_screen(setup);
    const Structure s = parse_rdf(kRdf);
    {
      auto t = TableFile::create(path("z.rda"), s);
      std::vector<std::uint8_t> r(t->record_length());
      for (const Row& row : kRows) {
        // One buffer serves all rows, so it is cleared first; otherwise bytes of the row before
        // could stay in it.
        std::fill(r.begin(), r.end(), 0);
        set_text(s.field(0), r.data(), t->record_length(), os::utf8_to_internal(row.nazev));
        // The pair is a number and its count of decimals: {1250, 2} stores 12.50.
        set_number(s.field(1), r.data(), t->record_length(), {row.cena, 2});
        set_number(s.field(2), r.data(), t->record_length(), {row.pocet, 0});
        t->append(r.data());
      }
      // The table is closed, and the writing object gone with its block, before open_unbound opens
      // the same path.
      t->close();
    }
    table_ = open_unbound("z", path("z.rda"));
  }
  void TearDown() override {
    // The table goes first because the base class then deletes the directory its file is in.
    table_.reset();
    platform::set_host(nullptr);
    TableTest::TearDown();
  }
  // Installs a new headless host whose input is exactly these keys. The host replaces the one
  // before, so keys left over from an earlier call are not carried on.
  void type(const std::vector<unsigned>& keys) {
    auto host = std::make_unique<platform::HeadlessHost>(platform::HeadlessOptions{});
    std::vector<platform::InputEvent> events;
    for (const unsigned k : keys) {
      platform::InputEvent ev;
      ev.key_code = k;
      events.push_back(ev);
    }
    host->push_input(events);
    platform::set_host(std::move(host));
  }
  // Reads record n, counted from 1, straight from the file, so no condition has a say in it.
  std::vector<std::uint8_t> record(std::uint32_t n) {
    std::vector<std::uint8_t> r(table_->length());
    table_->file->read(n, r.data());
    return r;
  }
  // Gives the number of the RunError that f throws, or 0 when f returns normally. An exception of
  // another type passes through and fails the test.
  int error_of(const std::function<void()>& f) {
    try {
      f();
    } catch (const RunError& e) {
      return e.number;
    }
    return 0;
  }
  std::unique_ptr<OpenTable> table_;
};

TEST_F(ViewConditionsTest, BuilderTextsSelectTheRecords) {
  struct Case {
    const char* text;
    std::uint32_t count;
  } cases[] = {
      {"", 4},
      {"cena>>12.5 ;", 2},
      {"cena<<12.5", 1},
      {"pocet>=7 ;", 2},
      {"nazev==\"J\" ;", 2},                  // start of the field, case folded
      {"nazev==\"+J\" ;", 0},                 // exactly
      {"nazev==\"-VEST\" ;", 1},              // anywhere, folded
      {"nazev==\"+-vest\" ;", 1},             // anywhere, exactly
      {"nazev==\"hrus\" ;", 1},               // accents folded
      {"pocet==3,7 ;", 2},                    // one of the list
      {"pocet-==3,7 ;", 2},                   // none of the list
      {"cena==1/20 ;", 2},                    // interval, bounds included
      {"cena-==1/20 ;", 2},                   // not in the interval
      {"nazev==\"j\" cena>>50 ;", 1},         // a blank joins with and
      {"nazev==\"j\" || pocet>>100 ;", 3},    // or
      {"z.pocet>>5 ;", 2},                    // the table's name in front
  };
  for (const Case& c : cases) {
    ViewConditions v(*table_);
    v.set_user(c.text);
    EXPECT_EQ(count_satisfying(v), c.count) << c.text;
  }
}

TEST_F(ViewConditionsTest, FailuresLeaveTheConditionAsItWas) {
  ViewConditions v(*table_);
  v.set_user("pocet>>5 ;");
  // barva is no field of the table, which gives 100; the unknown comparison in the next text gives
  // 63. Neither may disturb the text set first, which still selects the counts 7 and 120.
  EXPECT_EQ(error_of([&] { v.set_user("barva==1 ;"); }), 100);
  EXPECT_EQ(error_of([&] { v.set_user("pocet~>1 ;"); }), 63);
  EXPECT_EQ(v.user().text(), "pocet>>5 ;");
  EXPECT_EQ(count_satisfying(v), 2u);
  // A work area that would keep less than 400 bytes free: error 32.
  ViewConditions small(*table_, 460);
  // With 460 bytes in all, only 60 may be used before the free space falls under 400.
  EXPECT_EQ(error_of([&] { small.set_user("pocet==1,2,3,4,5 ;"); }), 32);
  EXPECT_TRUE(small.user().empty());
}

TEST_F(ViewConditionsTest, ConditionTextLimitsAndBackspace) {
  ConditionText text;
  const auto simple = [](const char* field, const char* value) {
    SimpleCondition c;
    c.field = field;
    c.values = {value};
    return c;
  };
  ASSERT_TRUE(text.append(simple("pocet", "1")));
  // The choice of "or" holds for the next append only: the third condition is joined by a blank
  // again.
  text.join_or(true);
  ASSERT_TRUE(text.append(simple("cena", "2")));
  ASSERT_TRUE(text.append(simple("pocet", "3")));
  EXPECT_EQ(text.text(), "pocet==1 || cena==2 pocet==3");
  EXPECT_TRUE(text.remove_last());  // only the third goes
  EXPECT_EQ(text.text(), "pocet==1 || cena==2");
  const std::string long_value(190, '9');
  // The new condition alone would fit with its 197 characters. Added to the 19 already there and a
  // joining blank it makes 217, so append returns false.
  EXPECT_FALSE(text.append(simple("pocet", long_value.c_str())));  // past 200: refused, text kept
  EXPECT_EQ(text.text(), "pocet==1 || cena==2");

  SimpleCondition t;
  t.field = "nazev";
  t.quoted = true;
  t.comparison = Comparison::not_interval;
  t.values = {"a", "k"};
  // The order here is the numeric order of TextMatch, because the loop casts its index to that
  // type; reordering the enumerators breaks the test. Both bounds of the interval carry the
  // prefix: index 1 gives nazev-=="+-a"/"+-k".
  const char* flags[] = {"-", "+-", "", "+"};
  for (int m = 0; m < 4; ++m) {
    t.match = static_cast<TextMatch>(m);
    EXPECT_EQ(simple_condition_text(t), std::string("nazev-==\"") + flags[m] + "a\"/\"" + flags[m] + "k\"");
  }
}

TEST_F(ViewConditionsTest, WriteGuard) {
  ViewConditions v(*table_);
  v.set_global("pocet<<100 ;");
  v.set_user("cena>>10 ;");
  const std::vector<std::uint8_t> ok = record(1), user_only = record(4), global = record(3);
  // The keys must match the questions exactly. The first three checks ask nothing and so take no
  // key; the fourth takes 'x' and 'n', the fifth 'a', and 13 closes the box of the last. A
  // question too many would shift every later answer.
  type({'x', 'n', 'a', 13});
  EXPECT_EQ(v.check_before_write(ok.data()), WriteCheck::write);
  EXPECT_EQ(v.check_before_write(record(1).data()), WriteCheck::write);
  // jahody (cena 99) violates nothing; švestky (pocet 120) violates the global condition.
  EXPECT_EQ(v.check_before_write(user_only.data()), WriteCheck::write);
  // Only the user condition is replaced. jahody at 99.00 now violates it, while the global
  // condition stays in force for the last check.
  v.set_user("cena<<10 ;");
  EXPECT_EQ(v.check_before_write(user_only.data()), WriteCheck::user_declined);  // 'x' ignored, 'n'
  EXPECT_EQ(v.check_before_write(user_only.data()), WriteCheck::write);          // 'a'
  EXPECT_EQ(v.check_before_write(global.data()), WriteCheck::global_refused);    // the box, Enter
}

// A view of three fields on one row: Up and Down move, every other key goes to the builder.
class RowView final : public BuilderView {
 public:
  // Saves the bottom rows as the builder left them, then handles Up and Down itself, keeping field
  // within 0 to 2. status_rows[n] is therefore the screen at the start of call n, counted from 0.
  // A read without a key counts as Escape, so the loop ends even when the queue has run dry.
  unsigned navigate(int& field) override {
    ++calls;
    status_rows.push_back(bottom_rows());
    for (;;) {
      const auto key = lang::read_key();
      if (!key) return input::kEscape;
      if (*key == input::kDown) field = std::min(field + 1, 2);
      else if (*key == input::kUp) field = std::max(field - 1, 0);
      else return *key;
    }
  }
  // The view's order is nazev, pocet, cena, unlike the table's, so one Down from the first field
  // reaches pocet. The index needs no check because navigate() keeps it within the three entries.
  BuilderField field(int index) override {
    static const BuilderField fields[] = {
        {"nazev", "", 2, 0, 2, 1, 20, {}}, {"pocet", "", 4, 0, 2, 30, 6, {}}, {"cena", "", 4, 0, 2, 40, 9, {}}};
    return fields[index];
  }
  void refill() override { ++refills; }
  // Splits the screen dump into lines, drops the empty ones at the end and joins the last two with
  // a bar. An empty upper row leaves nothing in front of the bar, as in the first expected status
  // row.
  static std::string bottom_rows() {
    const std::string text = screen::dump_text();
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
      // For a last line without a newline, find gives npos, and min turns that into the text's
      // length, so at moves past the end and the loop stops. npos + 1 would wrap to 0 and start
      // over.
      const std::size_t end = std::min(text.find('\n', at), text.size());
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines.size() >= 2 ? lines[lines.size() - 2] + "|" + lines.back() : text;
  }
  int calls = 0, refills = 0;
  std::vector<std::string> status_rows;
};

TEST_F(ViewConditionsTest, BuilderDrivenByKeys) {
  using namespace input;
  // navigate() takes the arrows and the key that ends it; the keys after that answer the builder's
  // own prompts, up to the choice of how the next condition is joined. The five calls of
  // navigate() end with Insert, 'j', Insert, Backspace and Escape.
  std::vector<unsigned> keys = {
      kDown, kIns, '5', kEnter,                            // pocet, value 5
      kDown, kDown, kDown, kEnter,                         // " Větší než hodnota"
      kDown, kDown, kEnter,                                // " Nebo"
      kUp, 'j', kEnter,                                    // nazev, typing starts the value
      kDown, kDown, kEnter,                                // " Rovnost bez ohledu na diakritiku"
      kEnter,                                              // " Rovno hodnotě"
      kDown, kEnter,                                       // " A současně"
      kDown, kDown, kIns, '1', kEnter,                     // cena from 1
      kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kEnter,  // " Interval hodnot"
      '2', '0', kEnter,                                    // to 20
      kDown, kEnter,                                       // " A současně"
      kBackspace,                                          // the interval goes again
      kEscape,                                             // applied as it stands
  };
  type(keys);
  ViewConditions v(*table_);
  RowView view;
  EXPECT_EQ(build_condition(view, v), kEscape);
  EXPECT_EQ(v.user().text(), "pocet>>5 || nazev==\"j\" ;");
  EXPECT_EQ(view.refills, 1);
  // The first half selects Hrušky and švestky by their counts 7 and 120, the second jablka and
  // jahody by their first letter, so all four match.
  EXPECT_EQ(count_satisfying(v), 4u);
  ASSERT_GE(view.status_rows.size(), 4u);
  EXPECT_EQ(view.status_rows[0], "|Vyber údaj pro podmínku a zadej požadovanou hodnotu");
  EXPECT_EQ(view.status_rows[1], "pocet>>5|Vyber údaj a stiskni Insert nebo BS zruš podmínku nebo ESC hledej");
  // This is the fourth call, just before Backspace removes the interval. The search is for the bar
  // together with the hint's first word because the condition itself contains "||".
  EXPECT_EQ(view.status_rows[3].substr(0, view.status_rows[3].rfind("|Vyber")), "pocet>>5 || nazev==\"j\" cena==1/20");
}

// Records are read in runs: a table longer than several runs, with deleted records among
// them, counts as record by record.
TEST_F(ViewConditionsTest, CountingAcrossRunsSkipsDeletedRecords) {
  table_.reset();
  const Structure s = parse_rdf(kRdf);
  std::uint32_t want = 0;
  {
    auto t = TableFile::create(path("big.rda"), s);
    std::vector<std::uint8_t> r(t->record_length());
    for (std::uint32_t i = 1; i <= 7000; ++i) {
      std::fill(r.begin(), r.end(), 0);
      set_number(s.field(2), r.data(), t->record_length(), {std::int64_t(i % 100), 0});
      t->append(r.data());
      // Every seventh record is deleted and never counted in want. Of the 7000 records 3430 have i
      // % 100 above 50, and 490 of those are multiples of 7, so want ends at 2940.
      if (i % 7 == 0) t->set_deleted(i, true);
      else if (i % 100 > 50) ++want;
    }
    t->close();
  }
  table_ = open_unbound("z", path("big.rda"));
  ViewConditions v(*table_);
  v.set_user("pocet>>50 ;");
  EXPECT_EQ(count_satisfying(v), want);
  const ColumnStatistics st = column_statistics(v, 2);
  // The total includes the deleted records, while the satisfying count leaves them out.
  EXPECT_EQ(st.total, 7000u);
  EXPECT_EQ(st.satisfying, want);
  EXPECT_EQ(lang::to_text(st.maximum), "99");
}

TEST_F(ViewConditionsTest, ColumnStatistics) {
  ViewConditions v(*table_);
  // This excludes švestky with its count of 120. The sum of cena is then 12.50 + 20.00 + 99.00 =
  // 131.50, and the minimum is 12.50 instead of 0.75.
  v.set_global("pocet<<100 ;");
  const ColumnStatistics s = column_statistics(v, 1);
  EXPECT_TRUE(s.numeric);
  EXPECT_EQ(s.total, 4u);
  EXPECT_EQ(s.satisfying, 3u);
  EXPECT_EQ(lang::to_text(s.sum), "131.50");
  EXPECT_EQ(lang::to_text(s.minimum), "12.50");
  EXPECT_EQ(lang::to_text(s.maximum), "99.00");
  // Column 0 is text: its matches are still counted, but it is not numeric and its report is two
  // lines long.
  const ColumnStatistics t = column_statistics(v, 0);
  EXPECT_FALSE(t.numeric);
  EXPECT_EQ(t.satisfying, 3u);
  EXPECT_EQ(statistics_lines(t).size(), 2u);
  EXPECT_EQ(os::internal_to_utf8(count_line(3)), "Vyhovuje         3 řádků");
}

}  // namespace
}  // namespace telun::data
