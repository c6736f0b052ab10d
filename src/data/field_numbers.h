// field_numbers.h — field values as the language's numbers: scaled decimals for the integer
// and bit-field types, doubles for type 12, day and month numbers for dates and periods, and
// the date-and-time number (tag 60) for type 18, whose three 16-bit words it packs as is.
#pragma once

#include <cstdint>
#include <optional>

#include "data/structure.h"
#include "lang/value/number.h"

namespace telun::data {

// The number a field holds; nothing for text and other non-numeric types.
std::optional<lang::Num> field_num(const Field& f, const std::uint8_t* record, std::uint32_t record_length);
// Stores a number, rescaled (half away from zero) to the field's decimal places; false when
// the value does not fit or the field holds no number. A date-and-time value stored into a
// date field keeps its day; zero clears a date-and-time field.
bool set_field_num(const Field& f, std::uint8_t* record, std::uint32_t record_length, const lang::Num& value);

}  // namespace telun::data
