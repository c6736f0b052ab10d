// builtin_args.cpp — argument checks and result building of the built-in functions.
#include "lang/vm/builtin_args.h"

#include <cmath>
#include <limits>

#include "lang/value/date_time_value.h"
#include "lang/value/decimal.h"
#include "shell/run_error.h"

namespace telun::lang {

// Pulls arguments one at a time from the reader and turns results back into values. The typed
// readers first insist that an argument is there, then count it in read_, which the error messages
// use as its position. Conversions to integer go through integer_part, which clamps instead of
// failing, so callers test doubles for range beforehand.
void BuiltinArgs::need() const {
  if (!reader_.more()) raise_error(kErrParenthesis, std::string(function_) + "(): argument " + std::to_string(read_ + 1) + " missing");
}

void BuiltinArgs::fail() const {
  raise_error(kErrParenthesis, std::string(function_) + "(): argument " + std::to_string(read_));
}

Num BuiltinArgs::number() {
  need();
  Value v = reader_.any();
  ++read_;
  // Checked after counting, so that fail() names this argument and not the one before.
  if (!v.is_number()) fail();
  return v.num;
}

std::int64_t BuiltinArgs::integer(std::int64_t lo, std::int64_t hi) {
  const Num n = number();
  // The negated comparison also rejects NaN, which integer_part would turn into 0.
  if (n.is_real() && !(std::fabs(n.d) < 9.2e18)) fail();
  const std::int64_t value = integer_part(n);
  if (value < lo || value > hi) fail();
  return value;
}

std::int64_t BuiltinArgs::day() {
  const Num n = number();
  if (n.kind == Num::Kind::date_time) return split_date_time(n).day;
  if (n.is_real() && !(std::fabs(n.d) < 9.2e18)) fail();
  return integer_part(n);
}

std::string BuiltinArgs::text() {
  need();
  ++read_;
  return reader_.text();
}

Value BuiltinArgs::any() {
  need();
  ++read_;
  return reader_.any();
}

std::string BuiltinArgs::name() {
  need();
  ++read_;
  return reader_.name();
}

void BuiltinArgs::skip_rest() {
  while (reader_.more()) reader_.raw();
}

std::int64_t integer_part(const Num& n) {
  // Past 64 bits: the nearest 64-bit value.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max(), kMin = std::numeric_limits<std::int64_t>::min();
  if (n.is_real()) {
    if (std::isnan(n.d)) return 0;
    // Casting a double outside the 64-bit range is undefined, so such values are clamped before
    // the cast.
    if (n.d >= 9.2e18 || n.d <= -9.2e18) return n.d < 0 ? kMin : kMax;
    return static_cast<std::int64_t>(n.d);
  }
  // Only scaled numbers carry decimals in v: 1275 with 2 places gives 12, and -1275 gives -12.
  const auto v = n.kind != Num::Kind::scaled || n.places == 0 ? n.v : n.v / pow10(n.places);
  return v > kMax ? kMax : v < kMin ? kMin : static_cast<std::int64_t>(v);
}

Value integer_result(std::int64_t value) { return Value::of(Num::integer(value)); }

Value real_result(double value, int places) {
  if (!std::isfinite(value)) raise_error(kErrOverflow);
  if (number_format().floating) return Value::of(Num::real_value(value, places));
  const long double limit = static_cast<long double>(max_magnitude());
  long double scaled = std::fabs(static_cast<long double>(value)) * static_cast<long double>(pow10(places));
  // Gives up decimals until the digits fit. With a limit of 999999, 12345.678 at 3 places goes
  // from 12345678 to 123456.78, leaving 1 place.
  while (places > 0 && scaled > limit) {
    --places;
    scaled /= 10;
  }
  if (scaled > limit) raise_error(kErrOverflow);
  // Starts again from value, which still has its sign; scaled holds only the magnitude. The
  // example above is stored as 123457, that is 12345.7.
  const long double rounded = std::round(static_cast<long double>(value) * static_cast<long double>(pow10(places)));
  return Value::of(Num::scaled_value(static_cast<Int128>(rounded), places));
}

Value text_result(std::string text) { return Value::of_text(std::move(text)); }

}  // namespace telun::lang
