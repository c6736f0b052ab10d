// date_time_value.cpp — packing of the date-and-time number.
#include "lang/value/date_time_value.h"

#include "lang/value/day_numbers.h"

namespace telun::lang {
namespace {
// Packs a day number and the tenths of a second within that day into one number and takes it apart
// again, with the year in one word and the hour and tenths in the other.
constexpr std::int64_t kWordBase = 1000000000;
constexpr std::int64_t kTenthsPerHour = 36000;
}  // namespace

DateTime split_date_time(const Num& value) {
  std::int64_t year, packed;
  const std::int64_t v = static_cast<std::int64_t>(value.v);
  if (number_format().binary()) {
    year = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    packed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32);
  } else {
    year = v / kWordBase;
    packed = v % kWordBase;
  }
  const std::int64_t hour_of_year = packed >> 16;
  DateTime out;
  // hour_of_year / 24 equals (month - 1) * 31 + (day - 1), the position within the year: hour 1517
  // gives position 63, which is 2 March, and hour 5.
  out.day = (year - dates::kBaseYear) * dates::kYearPositions + hour_of_year / 24;
  out.tenths = (hour_of_year % 24) * kTenthsPerHour + (packed & 0xFFFF);
  return out;
}

Num make_date_time(const DateTime& value) {
  const dates::Ymd date = dates::split(value.day);
  const std::int64_t hour_of_year = (date.month - 1) * 744 + (date.day - 1) * 24 + value.tenths / kTenthsPerHour;
  // With tenths below one day the hour is at most 8927, so packed stays below kWordBase and cannot
  // spill into the year.
  const std::int64_t packed = (hour_of_year << 16) | (value.tenths % kTenthsPerHour);
  Num n;
  n.kind = Num::Kind::date_time;
  if (number_format().binary())
    n.v = static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(date.year)) |
                                    (static_cast<std::uint64_t>(packed) << 32));
  else
    n.v = static_cast<Int128>(date.year) * kWordBase + packed;
  return n;
}

}  // namespace telun::lang
