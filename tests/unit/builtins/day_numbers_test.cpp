// Date arithmetic against the standard library's civil calendar.
#include <chrono>

#include <gtest/gtest.h>

#include "lang/day_numbers.h"

namespace telun::lang::dates {
namespace {

namespace ch = std::chrono;

// Walks every real day of the range; each step checks the day number's parts, its
// calendar-day count, weekday and week number, and that one day forward and back land on
// the neighbouring real days.
TEST(DayNumbers, AgreeWithCivilCalendar1830To2100) {
  const ch::sys_days epoch = ch::year{1830} / ch::January / 1;
  const ch::sys_days last = ch::year{2100} / ch::December / 31;
  std::int64_t previous = -1;
  for (ch::sys_days day = epoch; day <= last; day += ch::days{1}) {
    const ch::year_month_day ymd{day};
    const Ymd date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day()))};
    const std::int64_t d = day_number(date);
    const Ymd back = split(d);
    ASSERT_EQ(back.year, date.year);
    ASSERT_EQ(back.month, date.month);
    ASSERT_EQ(back.day, date.day);
    ASSERT_TRUE(exists(date));
    const std::int64_t count = (day - epoch).count();
    ASSERT_EQ(calendar_days(d), count) << date.year << "-" << date.month << "-" << date.day;
    ASSERT_EQ(from_calendar_days(count), d);
    ASSERT_EQ(weekday(d), static_cast<int>(ch::weekday{day}.iso_encoding()));
    if (previous >= 0) {
      ASSERT_EQ(add_days(previous, 1), d) << date.year << "-" << date.month << "-" << date.day;
      ASSERT_EQ(add_days(d, -1), previous) << date.year << "-" << date.month << "-" << date.day;
    }
    // ISO week: the Thursday of the week decides the year; week 1 holds January 4.
    const ch::sys_days thursday = day - (ch::weekday{day} - ch::Monday) + ch::days{3};
    const ch::year week_year = ch::year_month_day{thursday}.year();
    const ch::sys_days first_thursday = week_year / ch::January / ch::Thursday[1];
    ASSERT_EQ(week_of_year(d), (thursday - first_thursday).count() / 7 + 1)
        << date.year << "-" << date.month << "-" << date.day;
    previous = d;
  }
}

TEST(DayNumbers, AddDaysOverLongSpansAndMissingPositions) {
  const std::int64_t feb28_2024 = day_number({2024, 2, 28});
  const std::int64_t feb30_2023 = day_number({2023, 2, 30});
  struct Case { std::int64_t from, n, want; };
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
  const std::int64_t mon = calendar_days(day_number({2024, 1, 1}));
  EXPECT_EQ(count_workdays(mon, mon + 6), 5);
  EXPECT_EQ(count_weekday(mon, mon + 6, 7), 1);
  EXPECT_EQ(count_weekday(mon + 1, mon + 5, 1), 0);
  EXPECT_EQ(count_weekday(-100, 1000, 3), 158);  // 1101 days: 157 full weeks and 2 days
  EXPECT_EQ(month_of_day(day_number({2024, 5, 17})), (2024 - 1840) * 12 + 4);
  EXPECT_EQ(month_of_day(day_number({1839, 12, 31})), 0);
  EXPECT_EQ(first_day_of_month((2024 - 1840) * 12 + 4), day_number({2024, 5, 1}));
}

}  // namespace
}  // namespace telun::lang::dates
