// The working-day calendar: its file, the counts of pr, ne, ps, sv and its errors.
#include "builtins_fixture.h"

#include "lib/calendar_days.h"

namespace telun::lang::test {
namespace {

// January 2024: 1st is a Monday; 23 weekdays.
constexpr const char* kCalendar =
    "; company calendar\n"
    "1: 06.01.2024        ; a working Saturday\n"
    "3: 02.01.2024\n"
    "4: 01.01. 25.12., 26.12.\n"
    "4: 07.01.            ; a Sunday holiday changes nothing\n";

// The calendar outlives a single test, so this fixture adds its clearing to what BuiltinTest
// restores.
class WorkingDays : public BuiltinTest {
 protected:
  void TearDown() override {
    // WithoutCalendarMondayToFriday loads nothing and relies on this, whatever order the tests run
    // in.
    working_calendar().clear();
    BuiltinTest::TearDown();
  }
};

TEST_P(WorkingDays, CountsOverARange) {
  working_calendar().load(kCalendar);
  // The counts for January must fit together: pr 22 and ne 9 make the 31 days. The two days off
  // are 1 and 2 January; 7 January is a Sunday and is not counted again.
  const Case cases[] = {
      {"pr(dmr(1, 1, 2024), dmr(31, 1, 2024))", "22"},  // 23 + 1 Saturday - 2
      {"pr(dmr(31, 1, 2024), dmr(1, 1, 2024))", "22"},  // either order
      {"ne(dmr(1, 1, 2024), dmr(31, 1, 2024))", "9"},
      {"ps(dmr(1, 1, 2024), dmr(31, 1, 2024))", "1"},
      {"sv(dmr(1, 1, 2024), dmr(31, 1, 2024))", "2"},
      {"sv(dmr(1, 1, 2023), dmr(31, 12, 2024))", "8"},  // yearless days in every year
      {"pr(dmr(8, 1, 2024), dmr(8, 1, 2024))", "1"},
  };
  expect_all(cases, value_text);
}

TEST_P(WorkingDays, WithoutCalendarMondayToFriday) {
  // 23 weekdays and 8 weekend days make up the 31 days of the month.
  EXPECT_EQ(value_text("pr(dmr(1, 1, 2024), dmr(31, 1, 2024))"), "23");
  EXPECT_EQ(value_text("ne(dmr(1, 1, 2024), dmr(31, 1, 2024))"), "8");
}

TEST_P(WorkingDays, SetsPerYear) {
  const char* text =
      "year 2024\n4: 01.01.\n"
      "year 2025\n4: 01.01. 02.01.\n"
      "year 2026\n4: 01.01.\n";
  // The second argument limits how many year sets are taken, from the top: 2024 gives 1 day and
  // 2025 gives 2, while the 2026 set is left out, so the sum is 3.
  working_calendar().load(text, 2);
  ASSERT_EQ(working_calendar().sets().size(), 2u);
  EXPECT_EQ(value_text("sv(dmr(1, 1, 2024), dmr(31, 12, 2026))"), "3");
  // A load replaces the earlier sets; were they added up, the count would not fall to 1.
  working_calendar().load(text, 1);
  EXPECT_EQ(value_text("sv(dmr(1, 1, 2024), dmr(31, 12, 2026))"), "1");
}

TEST_P(WorkingDays, ListErrors) {
  std::string long_list = "2:";
  for (int i = 0; i < 50; ++i) long_list += " 01.01.2024";  // 550 bytes
  struct ErrorCase {
    std::string text;
    int error;
  };
  const ErrorCase cases[] = {
      {"1: 32.01.2024\n", 132},
      {long_list + "\n", 133},
      {"3: 1.1.24\n", 134},
      {"4: 29.02.2023\n", 135},
      {"5: 01.01.\n", 132},
  };
  // One load is enough for the whole loop, as each failing load must leave this calendar in place.
  working_calendar().load(kCalendar);
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of([&] { working_calendar().load(c.text); }), c.error);
    EXPECT_EQ(working_calendar().sets().size(), 1u);  // the calendar loaded before stays
  }
  EXPECT_EQ(error_of([] { load_working_calendar("/nonexistent/cal.txt"); }), kErrFileUnreadable);
}

INSTANTIATE_TEST_SUITE_P(Precisions, WorkingDays, ::testing::ValuesIn(kBuiltinPrecisions), precision_name);

}  // namespace
}  // namespace telun::lang::test
