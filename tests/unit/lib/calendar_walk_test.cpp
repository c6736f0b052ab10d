// The date functions against the standard library's civil calendar, every day from
// 1 January 1830 to 31 December 2100.
#include <chrono>

#include "builtins_fixture.h"

namespace telun::lang::test {
namespace {

namespace ch = std::chrono;

// Rescaling to 0 decimals makes v the whole number itself, so one comparison works at both
// precisions.
std::int64_t value_of(std::string_view expr) {
  std::size_t pos = 0;
  return static_cast<std::int64_t>(rescale(eval_number(expr, pos), 0).v);
}

class CalendarWalk : public BuiltinTest {};

TEST_P(CalendarWalk, EveryDayAgreesWithCivilCalendar) {
  // The walk starts at the day for which pd gives 0, so the distance from epoch is directly the
  // expected pd.
  const ch::sys_days epoch = ch::year{1830} / ch::January / 1;
  const ch::sys_days last = ch::year{2100} / ch::December / 31;
  VariableArea& area = variables();
  bool first = true;
  for (ch::sys_days day = epoch; day <= last; day += ch::days{1}) {
    const ch::year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // The parts go in as variables, so the expression texts stay the same for each day.
    area.store_number("dd", Num::integer(d));
    area.store_number("mm", Num::integer(m));
    area.store_number("yy", Num::integer(y));
    setn("d = dmr(dd, mm, yy)");
    const std::string date = std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
    // Packing the parts checks all three at once: 15 March 2024 gives 20240315. ASSERT stops at
    // the first wrong day, and the date is in the message.
    ASSERT_EQ(value_of("ro(d) * 10000 + me(d) * 100 + de(d)"), y * 10000 + m * 100 + d) << date;
    ASSERT_EQ(value_of("pd(d)"), (day - epoch).count()) << date;
    ASSERT_EQ(value_of("cd(d)"), static_cast<int>(ch::weekday{day}.iso_encoding())) << date;
    // prev is not set before the end of the first pass.
    if (!first) {
      ASSERT_EQ(value_of("ad(prev, 1) - d"), 0) << date;
      ASSERT_EQ(value_of("ad(d, -1) - prev"), 0) << date;
    }
    // ISO week: the week's Thursday decides the year; week 1 holds the first Thursday.
    const ch::sys_days thursday = day - (ch::weekday{day} - ch::Monday) + ch::days{3};
    // For 1 January 2021 the Thursday is 31 December 2020 and the year's first is 2 January 2020:
    // 364 / 7 + 1 = week 53.
    const ch::sys_days first_thursday = ch::year_month_day{thursday}.year() / ch::January / ch::Thursday[1];
    ASSERT_EQ(value_of("tyd(d)"), (thursday - first_thursday).count() / 7 + 1) << date;
    // Must come last, since the checks above need prev to be the day before d.
    setn("prev = d");
    first = false;
  }
}

INSTANTIATE_TEST_SUITE_P(Precisions, CalendarWalk, ::testing::ValuesIn(kBuiltinPrecisions), precision_name);

}  // namespace
}  // namespace telun::lang::test
