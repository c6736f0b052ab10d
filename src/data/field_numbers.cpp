// field_numbers.cpp — field values to and from lang::Num.
#include "data/field_numbers.h"

#include <cmath>
#include <cstring>

#include "data/field_types.h"
#include "data/field_values.h"
#include "lang/value/date_time_value.h"

namespace telun::data {
namespace {

// Moves field values between record bytes and the language's number type. Date-and-time and
// floating fields are converted here directly, while the other numeric types pass through scaled
// integers and the shared getter and setter. The number form of a date and time depends on the
// current number format, so a value must be stored under the same format that produced it.
constexpr std::int64_t kWordBase = 1000000000;  // value word base of the decimal number form

bool in_record(const Field& f, std::uint32_t record_length) {
  // The sign is tested first because the offset is then compared as unsigned.
  return f.position >= 0 && std::uint32_t(f.byte_offset()) + field_bytes(f) <= record_length;
}

lang::Num date_time_num(const std::uint8_t* p) {
  const std::int64_t year = std::int16_t(get16(p));
  const std::int64_t packed = std::int64_t(get16(p + 2)) << 16 | get16(p + 4);
  lang::Num n;
  n.kind = lang::Num::Kind::date_time;
  // The binary form keeps the year in the low 32 bits and the two packed words in the high 32. The
  // decimal form multiplies the year by the word base: year 2024 with packed 5 gives
  // 2024000000005.
  if (lang::number_format().binary())
    n.v = std::int64_t(std::uint64_t(std::uint32_t(year)) | std::uint64_t(packed) << 32);
  else
    n.v = lang::Int128(year) * kWordBase + packed;
  return n;
}

bool store_date_time(const lang::Num& v, std::uint8_t* p) {
  if (v.kind != lang::Num::Kind::date_time) {
    // A plain zero clears all six bytes; other numbers without a date are refused.
    if (!v.is_zero()) return false;
    std::memset(p, 0, 6);
    return true;
  }
  std::int64_t year, packed;
  const std::int64_t raw = std::int64_t(v.v);
  if (lang::number_format().binary()) {
    year = std::int32_t(std::uint32_t(raw));
    packed = std::int64_t(std::uint64_t(raw) >> 32);
  } else {
    year = raw / kWordBase;
    packed = raw % kWordBase;
  }
  // Years up to 65535 pass as well as negative ones, since just the low 16 bits are stored.
  if (year < -32768 || year > 65535 || packed < 0 || packed > 0xFFFFFFFFll) return false;
  put16(p, std::uint32_t(year));
  put16(p + 2, std::uint32_t(packed >> 16));
  put16(p + 4, std::uint32_t(packed));
  return true;
}

// Scaled form of any number: doubles are rounded to `places`, date-time values give their day.
std::optional<Scaled> scaled_of(const lang::Num& v, int places) {
  if (v.is_real()) {
    const double x = std::round(v.d * std::pow(10.0, places));
    // The limit lies just under the largest 64-bit integer, so the cast below stays defined; NaN
    // and infinity are refused too.
    if (!std::isfinite(x) || std::fabs(x) > 9.2e18) return std::nullopt;
    return Scaled{std::int64_t(x), places};
  }
  if (v.kind == lang::Num::Kind::date_time) return Scaled{lang::split_date_time(v).day, 0};
  // The number is wider than 64 bits, so it is range-checked before it is narrowed.
  if (v.v > INT64_MAX || v.v < INT64_MIN) return std::nullopt;
  return Scaled{std::int64_t(v.v), v.places};
}

}  // namespace

std::optional<lang::Num> field_num(const Field& f, const std::uint8_t* record, std::uint32_t record_length) {
  if (!in_record(f, record_length)) return std::nullopt;
  const std::uint8_t* p = record + f.byte_offset();
  if (f.type == kDateTime) return date_time_num(p);
  // Read here and not through get_number, which would round to the field's decimals and refuse
  // magnitudes above 9e15.
  if (f.type == kFloat) {
    double d;
    if (f.size == 8) std::memcpy(&d, p, 8);
    else if (f.size == 4) { float x; std::memcpy(&x, p, 4); d = x; }
    else return std::nullopt;
    return lang::Num::real_value(d, f.decimals);
  }
  const auto v = get_number(f, record, record_length);
  if (!v) return std::nullopt;
  return lang::Num::scaled_value(v->value, v->decimals);
}

bool set_field_num(const Field& f, std::uint8_t* record, std::uint32_t record_length, const lang::Num& value) {
  if (!in_record(f, record_length)) return false;
  std::uint8_t* p = record + f.byte_offset();
  if (f.type == kDateTime) return store_date_time(value, p);
  if (f.type == kFloat) {
    if (value.kind == lang::Num::Kind::date_time) return false;
    // A scaled 1250 with 2 places becomes 12.5.
    const double d = value.is_real() ? value.d : double(value.v) / std::pow(10.0, value.places);
    if (f.size == 8) std::memcpy(p, &d, 8);
    else if (f.size == 4) { const float y = float(d); std::memcpy(p, &y, 4); }
    else return false;
    return true;
  }
  const auto scaled = scaled_of(value, f.decimals);
  // The setter does any remaining rescaling and the check against the field's width.
  return scaled && set_number(f, record, record_length, *scaled);
}

}  // namespace telun::data
