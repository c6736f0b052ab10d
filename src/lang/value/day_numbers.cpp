// day_numbers.cpp — day numbers, calendar days, weekdays and week numbers.
#include "lang/value/day_numbers.h"

namespace telun::lang::dates {
namespace {

// Converts between positions in a calendar of 31-day months and real Gregorian days, and derives
// day addition, weekdays and weeks from the real days. split and day_number handle positions,
// while calendar_days and from_calendar_days cross over by way of the civil-date helpers. Division
// rounds down here because C++ division truncates toward zero, which would put day -1 in 1830
// instead of 1829.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// Days from 1970-01-01 of a Gregorian date (proleptic), the classic era-based formula.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // January and February count to the year before, so the leap day falls at the end of the shifted
  // year and needs no special case.
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const int mp = (m + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Ymd civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  Ymd out;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = yoe + era * 400 + (out.month <= 2);
  return out;
}

// Moves day 0 from 1970 to 1 January 1830; the value is negative (-51134).
const std::int64_t kEpoch = days_from_civil(kBaseYear, 1, 1);

}  // namespace

bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int month_length(std::int64_t year, int month) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kLengths[month - 1];
}

bool exists(const Ymd& date) {
  // The month is tested first because month_length indexes its table with it.
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= month_length(date.year, date.month);
}

std::int64_t day_number(const Ymd& date) {
  return (date.year - kBaseYear) * kYearPositions + (date.month - 1) * 31 + (date.day - 1);
}

Ymd split(std::int64_t d) {
  // t is 0..371 even for negative d: -1 gives 371, which is 31 December 1829.
  const std::int64_t t = floor_mod(d, kYearPositions);
  Ymd out;
  out.year = floor_div(d, kYearPositions) + kBaseYear;
  out.month = static_cast<int>(t / 31) + 1;
  out.day = static_cast<int>(t % 31) + 1;
  return out;
}

std::int64_t calendar_days(std::int64_t d) {
  const Ymd date = split(d);
  // Only the first of the month is converted, so a position past the month's end runs on into the
  // next month.
  return days_from_civil(date.year, date.month, 1) + (date.day - 1) - kEpoch;
}

std::int64_t from_calendar_days(std::int64_t days) { return day_number(civil_from_days(days + kEpoch)); }

std::int64_t add_days(std::int64_t d, std::int64_t n) {
  // Adding zero keeps even a position that does not exist.
  if (n == 0) return d;
  const Ymd date = split(d);
  if (!exists(date)) {
    // Step off the missing position: the first real day after it (or the last before it)
    // is one step.
    Ymd real = date;
    if (n > 0) {
      real.day = 1;
      if (++real.month > 12) { real.month = 1; ++real.year; }
      --n;
    } else {
      real.day = month_length(real.year, real.month);
      ++n;
    }
    // The step was already counted in n: 31 April plus 1 is 1 May, and minus 1 is 30 April.
    d = day_number(real);
  }
  return from_calendar_days(calendar_days(d) + n);
}

// Day 0 was a Friday, hence the 4 on a scale where Monday is 0.
int weekday(std::int64_t d) { return static_cast<int>(floor_mod(calendar_days(d) + 4, 7)) + 1; }

int week_of_year(std::int64_t d) {
  const std::int64_t days = calendar_days(d);
  const int wd = static_cast<int>(floor_mod(days + 4, 7));     // 0 Monday
  const std::int64_t thursday = days - wd + 3;                 // Thursday of d's week
  // The Thursday decides which year owns the week: 1 January 1830 has its Thursday on 31 December
  // 1829, so it is in week 53 of 1829.
  const std::int64_t year = split(from_calendar_days(thursday)).year;
  const std::int64_t jan1 = days_from_civil(year, 1, 1) - kEpoch;
  return static_cast<int>((thursday - jan1) / 7 + 1);
}

std::int64_t count_weekday(std::int64_t from_days, std::int64_t to_days, int w) {
  if (to_days < from_days) return 0;
  // Days of weekday w up to and including x: floor((x - first_w) / 7) + 1 where first_w is
  // the earliest day of that weekday counted from day 0.
  const std::int64_t offset = floor_mod(w - 1 - 4, 7);  // first calendar day >= 0 of weekday w
  auto upto = [&](std::int64_t x) { return floor_div(x - offset, 7) + 1; };
  // Both ends count; subtracting the days up to from_days - 1 keeps from_days itself in.
  return upto(to_days) - upto(from_days - 1);
}

std::int64_t count_workdays(std::int64_t from_days, std::int64_t to_days) {
  std::int64_t total = 0;
  for (int w = 1; w <= 5; ++w) total += count_weekday(from_days, to_days, w);
  return total;
}

std::int64_t month_of_day(std::int64_t d) {
  // 120 is the number of months from 1830 to 1840; earlier days all give 0, so first_day_of_month
  // cannot restore them.
  const std::int64_t m = floor_div(d, 31) - 120;
  return m < 0 ? 0 : m;
}

std::int64_t first_day_of_month(std::int64_t m) { return m * 31 + 3720; }

}  // namespace telun::lang::dates
