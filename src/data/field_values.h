// field_values.h — field values between their stored bytes and text or scaled integers.
//
// Numbers are integers with decimal places (value 12345 with 2 decimals is 123.45), the
// form the language's number type takes them in. Stored forms:
//   1, 9     unsigned bit field: `size` bits from bit `format` of the little-endian word(s)
//   4, 16    signed integer of 1, 2, 4 or 8 bytes, scaled by the decimal places
//   5        unsigned integer of 1, 2, 4 or 8 bytes, scaled likewise
//   12       IEEE double (8 bytes) or float (4 bytes)
//   10, 14   day number, 32-bit signed ((year - 1830) * 372 + (month - 1) * 31 + day - 1)
//   3, 15    month number ((year - 1840) * 12 + month - 1) in bits 4..15 of a 16-bit word
//   18       the 6-byte date and time
//   text     bytes, space-padded
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/structure.h"

namespace telun::data {

struct Scaled {
  std::int64_t value = 0;
  int decimals = 0;
};

// Numeric value of a numeric, date, period or bit field; nothing for other types.
std::optional<Scaled> get_number(const Field& f, const std::uint8_t* record, std::uint32_t record_length);
// Stores a value rescaled to the field's decimal places; false when it does not fit.
bool set_number(const Field& f, std::uint8_t* record, std::uint32_t record_length, Scaled v);
// A scaled number as text with its decimal places ("-12.50").
std::string scaled_text(Scaled v);
// Display text of any stored field (numbers with their decimal places, dates d.m.yyyy).
std::string field_text(const Field& f, const std::uint8_t* record, std::uint32_t record_length);
// Stores text into a text field (cut or space-padded to its size); false for other types.
bool set_text(const Field& f, std::uint8_t* record, std::uint32_t record_length, const std::string& text);
// Bytes a field takes in the record (bit fields: the bytes their bits touch).
std::uint32_t field_bytes(const Field& f);

}  // namespace telun::data
