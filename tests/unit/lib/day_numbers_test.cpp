// Date arithmetic: adding days over long spans and missing positions, weekday counts.
#include <gtest/gtest.h>

#include "lang/value/day_numbers.h"

namespace telun::lang::dates {
namespace {

TEST(DayNumbers, AddDaysOverLongSpansAndMissingPositions) {
  const std::int64_t feb28_2024 = day_number({2024, 2, 28});
  // 30 February has a day number though no such date exists; one step from it must land on the
  // real neighbour, 1 March or 28 February.
  const std::int64_t feb30_2023 = day_number({2023, 2, 30});
  struct Case { std::int64_t from, n, want; };
  // The span of 36525 is 100 * 365 days plus the 25 leap days from 2000 to 2096.
  const Case cases[] = {
      {feb28_2024, 1, day_number({2024, 2, 29})},
      {day_number({2023, 2, 28}), 1, day_number({2023, 3, 1})},
      {day_number({2100, 3, 1}), -1, day_number({2100, 2, 28})},  // 2100 is no leap year
      {day_number({1900, 3, 1}), -1, day_number({1900, 2, 28})},
      {day_number({2000, 3, 1}), -1, day_number({2000, 2, 29})},
      {feb30_2023, 1, day_number({2023, 3, 1})},
      {feb30_2023, -1, day_number({2023, 2, 28})},
      {feb30_2023, 2, day_number({2023, 3, 2})},
      {day_number({1830, 1, 1}), -1, day_number({1829, 12, 31})},
      {day_number({2000, 1, 1}), 36525, day_number({2100, 1, 1})},
      {day_number({2100, 1, 1}), -36525, day_number({2000, 1, 1})},
      {feb28_2024, 0, feb28_2024},
  };
  for (const Case& c : cases) EXPECT_EQ(add_days(c.from, c.n), c.want) << c.from << " + " << c.n;
}

TEST(DayNumbers, WeekdayCountsAndMonthNumbers) {
  EXPECT_EQ(weekday(0), 5);  // 1 January 1830 was a Friday
  // The counting functions take consecutive days, so the day number is converted first; mon + 6 is
  // then the Sunday of that week.
  const std::int64_t mon = calendar_days(day_number({2024, 1, 1}));
  EXPECT_EQ(count_workdays(mon, mon + 6), 5);
  EXPECT_EQ(count_weekday(mon, mon + 6, 7), 1);
  // Tuesday to Saturday holds no Monday.
  EXPECT_EQ(count_weekday(mon + 1, mon + 5, 1), 0);
  // Both ends count and the start is negative: day -100 is a Wednesday, so the two days left over
  // are Wednesday and Thursday, which makes 157 + 1.
  EXPECT_EQ(count_weekday(-100, 1000, 3), 158);  // 1101 days: 157 full weeks and 2 days
  EXPECT_EQ(month_of_day(day_number({2024, 5, 17})), (2024 - 1840) * 12 + 4);
  // Months before January 1840 give 0, the same number as January 1840 itself.
  EXPECT_EQ(month_of_day(day_number({1839, 12, 31})), 0);
  EXPECT_EQ(first_day_of_month((2024 - 1840) * 12 + 4), day_number({2024, 5, 1}));
}

}  // namespace
}  // namespace telun::lang::dates
