// day_numbers.h — the language's date arithmetic: day numbers in a calendar of twelve
// 31-day months, month numbers, real calendar days, weekdays and week numbers.
//
// Day number d = (year - 1830) * 372 + (month - 1) * 31 + (day - 1); month number
// m = (year - 1840) * 12 + (month - 1). Calendar days count real days from 1 January 1830
// (day 0), Gregorian rules throughout. All divisions floor, so dates before 1830 work too.
#pragma once

#include <cstdint>

namespace telun::lang::dates {

inline constexpr std::int64_t kYearPositions = 372;
inline constexpr int kBaseYear = 1830;
inline constexpr int kMonthBaseYear = 1840;

struct Ymd {
  std::int64_t year = kBaseYear;
  int month = 1;  // 1..12
  int day = 1;    // 1..31 (a position; may not exist in that month)
};

bool is_leap(std::int64_t year);
int month_length(std::int64_t year, int month);
bool exists(const Ymd& date);

std::int64_t day_number(const Ymd& date);
Ymd split(std::int64_t day_number);

// Real days since 1 January 1830 of a day number (pd) and back. A position past the end of
// its month counts on into the next month (30 February is 2 March).
std::int64_t calendar_days(std::int64_t day_number);
std::int64_t from_calendar_days(std::int64_t days);

// The date n calendar days after d (ad): the position moves by n over the existing days;
// a start on a position that does not exist steps first to the next (or previous) real day.
std::int64_t add_days(std::int64_t day_number, std::int64_t n);

// 1 Monday .. 7 Sunday (cd).
int weekday(std::int64_t day_number);
// Week of the year, 1..53: weeks start on Monday and week 1 holds the year's first Thursday;
// early January days before it belong to the last week of the year before, late December
// days after the last full week to week 1 of the next (tyd).
int week_of_year(std::int64_t day_number);
// How many days of weekday w (1..7) lie in the calendar-day range [from, to].
std::int64_t count_weekday(std::int64_t from_days, std::int64_t to_days, int w);
// Monday to Friday in the calendar-day range [from, to].
std::int64_t count_workdays(std::int64_t from_days, std::int64_t to_days);

// Month numbers: the month's number of a day number (do, 0 before 1840) and the day number
// of a month's first day (od).
std::int64_t month_of_day(std::int64_t day_number);
std::int64_t first_day_of_month(std::int64_t month_number);

}  // namespace telun::lang::dates
