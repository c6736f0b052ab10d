// date_time_value.h — the date-and-time number (tag 60): a day number and the tenths of a
// second within that day.
//
// Its value words: word W-2 the year; word W-1 the hour of the year counted in 31-day
// months ((month-1) * 744 + (day-1) * 24 + hour) in the upper 16 bits and the tenths of
// a second within the hour in the lower 16 bits.
#pragma once

#include <cstdint>

#include "lang/value/number.h"

namespace telun::lang {

inline constexpr std::int64_t kTenthsPerDay = 864000;

struct DateTime {
  std::int64_t day = 0;     // day number
  std::int64_t tenths = 0;  // 0 .. kTenthsPerDay - 1
};

DateTime split_date_time(const Num& value);
Num make_date_time(const DateTime& value);

}  // namespace telun::lang
