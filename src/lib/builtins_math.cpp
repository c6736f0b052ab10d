// builtins_math.cpp — mathematics, integer arithmetic, digits and bits.
#include <cmath>
#include <cstdio>

#include "lang/vm/builtin_args.h"
#include "lib/builtin_functions.h"
#include "lang/vm/builtins.h"
#include "lang/value/decimal.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 57.29577951308231;

inline constexpr int kMessagePwBase = 111;  // "Základ pw() záporný"

// Arguments are degrees unless the radian setting is on; angle_out makes the reverse conversion
// for results, so both must follow the same setting.
double angle_in(double x) { return builtin_settings().radian ? x : x * kPi / 180; }
double angle_out(double x) { return builtin_settings().radian ? x : x * kDegreesPerRadian; }

// The argument of asin and acos: outside -1..1 it is reported and clamped.
double unit_range(const Num& n) {
  // A NaN fails both comparisons and so is reported too, then becomes 1.
  double x = n.as_double();
  if (x >= -1 && x <= 1) return x;
  // The hook may be unset; the value is then clamped silently.
  if (const auto& report = builtin_hooks().report_error) {
    char text[64];
    std::snprintf(text, sizeof text, "%1.16f", x);
    report(kErrArcRange, text);
  }
  return x < 0 ? -1 : 1;
}

// Decides whether pow can multiply exactly. A scaled number is whole when its decimals are all
// zero: 3.00 is stored as 300 with 2 places and passes, 2.50 as 250 does not. The bound on reals
// keeps them within 64 bits.
bool integral(const Num& n) {
  if (n.is_real()) return std::isfinite(n.d) && n.d == std::trunc(n.d) && std::fabs(n.d) < 9.2e18;
  return n.kind != Num::Kind::scaled || n.places == 0 || n.v % pow10(n.places) == 0;
}

// x^k by exact multiplication in the number format (squaring keeps it to log k products).
Num exact_power(Num x, std::int64_t k) {
  Num result = Num::integer(1);
  const bool invert = k < 0;
  // Adding 1 before the negation and again after it keeps the lowest 64-bit integer from
  // overflowing.
  std::uint64_t e = invert ? static_cast<std::uint64_t>(-(k + 1)) + 1 : static_cast<std::uint64_t>(k);
  while (e > 0) {
    if (e & 1) result = multiply(result, x);
    e >>= 1;
    // The last squaring is skipped, since its product would go unused and could exceed the number
    // range. For k = 5, result takes x, then x is squared twice and result takes x^4.
    if (e > 0) x = multiply(x, x);
  }
  return invert ? divide(Num::integer(1), result, 6) : result;
}

// An operand's value as an integer of the bit functions: the integer part, in the decimal
// form only its two lowest value words (18 digits).
std::int64_t bit_operand(const Num& n) {
  if (n.is_real()) return static_cast<std::int64_t>(n.d);
  Int128 v = n.kind == Num::Kind::scaled ? n.v / pow10(n.places) : n.v;
  // The remainder keeps the sign, so a negative operand stays negative.
  if (!number_format().binary()) v %= pow10(18);
  return static_cast<std::int64_t>(v);
}

// Quotient truncated toward zero of two numbers, as an integer number.
Num integer_quotient(const Num& a, const Num& b) {
  // Leaves division by zero to divide, so that it is handled in one place, before the double and
  // integer divisions below.
  if (b.is_zero()) return divide(a, b, 0);
  if (a.is_real() || b.is_real()) return Num::integer(static_cast<std::int64_t>(std::trunc(a.as_double() / b.as_double())));
  return truncated_quotient(a, b);
}

using DoubleFn = double (*)(double);
Value unary(BuiltinArgs& args, DoubleFn fn, int places) { return real_result(fn(args.number().as_double()), places); }

}  // namespace

Value fn_sqrt(BuiltinArgs& args) {
  const Num x = args.number();
  if (x.negative()) raise_error(kErrSqrt);
  return real_result(std::sqrt(x.as_double()), 6);
}

Value fn_sin(BuiltinArgs& args) { return real_result(std::sin(angle_in(args.number().as_double())), 15); }
Value fn_cos(BuiltinArgs& args) { return real_result(std::cos(angle_in(args.number().as_double())), 15); }

Value fn_tan(BuiltinArgs& args) {
  const double r = std::tan(angle_in(args.number().as_double()));
  // The rounded pi / 2 gives a tangent that is huge but finite, about 1.6e16, so a check for
  // infinity alone would miss 90 degrees.
  if (!std::isfinite(r) || std::fabs(r) > 1e15) raise_error(kErrTan);
  return real_result(r, 6);
}

Value fn_asin(BuiltinArgs& args) { return real_result(angle_out(std::asin(unit_range(args.number()))), 6); }
Value fn_acos(BuiltinArgs& args) { return real_result(angle_out(std::acos(unit_range(args.number()))), 6); }
Value fn_atan(BuiltinArgs& args) { return real_result(angle_out(std::atan(args.number().as_double())), 6); }
Value fn_sinh(BuiltinArgs& args) { return unary(args, [](double x) { return std::sinh(x); }, 6); }
Value fn_cosh(BuiltinArgs& args) { return unary(args, [](double x) { return std::cosh(x); }, 6); }
Value fn_tanh(BuiltinArgs& args) { return unary(args, [](double x) { return std::tanh(x); }, 6); }
Value fn_exp(BuiltinArgs& args) { return unary(args, [](double x) { return std::exp(x); }, 6); }

Value fn_ln(BuiltinArgs& args) {
  const Num x = args.number();
  // Zero is refused as well as negative numbers, because its logarithm is minus infinity.
  if (x.negative() || x.is_zero()) raise_error(kErrLn);
  return real_result(std::log(x.as_double()), 6);
}

Value fn_log(BuiltinArgs& args) {
  const Num x = args.number();
  if (x.negative() || x.is_zero()) raise_error(kErrLog);
  return real_result(std::log10(x.as_double()), 6);
}

Value fn_pow(BuiltinArgs& args) {
  const Num x = args.number();
  const Num y = args.number();
  // A whole exponent also allows a negative base and avoids rounding through double; an exponent
  // of 0 gives 1, even for base 0.
  if (integral(y)) {
    const std::int64_t k = integer_part(y);
    // A negative power of zero is a division by zero, which divide handles.
    if (x.is_zero() && k < 0) return Value::of(divide(Num::integer(1), x, 6));
    return Value::of(exact_power(x, k));
  }
  if (x.negative() || x.is_zero()) raise_error(kErrPow);
  return real_result(std::pow(x.as_double(), y.as_double()), 6);
}

// Works in double even for whole exponents, unlike pow, and lets the program choose the places. A
// negative base shows a message and gives 0.
Value fn_pw(BuiltinArgs& args) {
  const Num x = args.number();
  const Num y = args.number();
  const int places = static_cast<int>(args.integer(0, 18));
  if (x.negative()) {
    if (const auto& show = builtin_hooks().show_message) show(kMessagePwBase);
    return integer_result(0);
  }
  return real_result(std::pow(x.as_double(), y.as_double()), places);
}

Value fn_abs(BuiltinArgs& args) {
  const Num x = args.number();
  return Value::of(x.negative() ? negate(x) : x);
}

Value fn_sgn(BuiltinArgs& args) {
  const Num x = args.number();
  return integer_result(x.negative() ? -1 : x.is_zero() ? 0 : 1);
}

Value fn_dv(BuiltinArgs& args) {
  // The dividend is read in its own statement: each read takes the next argument, and C++ does not
  // fix the order in which the arguments of one call are evaluated.
  const Num a = args.number();
  return Value::of(integer_quotient(a, args.number()));
}

Value fn_dc(BuiltinArgs& args) { return fn_dv(args); }

Value fn_zb(BuiltinArgs& args) {
  const Num a = args.number();
  const Num b = args.number();
  // A zero divisor gives the dividend back instead of an error; fast_zb keeps the same rule.
  if (b.is_zero()) return Value::of(a);
  if (a.is_real() || b.is_real()) return real_result(std::fmod(a.as_double(), b.as_double()), a.places);
  // Same places: a - trunc(a / b) * b is the remainder of the scaled values.
  if (a.kind == Num::Kind::scaled && b.kind == Num::Kind::scaled && a.places == b.places)
    return Value::of(Num::scaled_value(a.v % b.v, a.places));
  // Covers integers and mixed places. The quotient is truncated toward zero, so the remainder
  // takes the sign of a: 7.5 and 2 give 7.5 - 3 * 2 = 1.5, -7 and 3 give -1.
  return Value::of(subtract(a, multiply(integer_quotient(a, b), b)));
}

namespace {

// The fast forms take scaled values in v and their decimal places in p, so 7.50 is 750 with 2
// places. They return true when value and places are set.
bool fast_abs(const std::int64_t* v, const int* p, std::int64_t& value, int& places) {
  value = v[0] < 0 ? -v[0] : v[0];
  places = p[0];
  return true;
}

bool fast_sgn(const std::int64_t* v, const int*, std::int64_t& value, int& places) {
  value = (v[0] > 0) - (v[0] < 0);
  places = 0;
  return true;
}

// dv and zb on the same places: the scaled values' truncated quotient and remainder.
bool fast_dv(const std::int64_t* v, const int* p, std::int64_t& value, int& places) {
  // With equal places the scale cancels out: 7.50 by 2.00 is 750 / 200 = 3. Other cases return
  // false with no result set.
  if (v[1] == 0 || p[0] != p[1]) return false;
  value = v[0] / v[1];
  places = 0;
  return true;
}

bool fast_zb(const std::int64_t* v, const int* p, std::int64_t& value, int& places) {
  if (v[1] == 0) {
    value = v[0], places = p[0];
    return true;
  }
  if (p[0] != p[1]) return false;
  // The remainder keeps the scale: 750 % 200 = 150 with 2 places, which is 1.50.
  value = v[0] % v[1];
  places = p[0];
  return true;
}

}  // namespace

// The first member matches how many entries of v the function reads. The extern declaration in the
// header gives these constants external linkage; without it, const would make them local to this
// source.
const FastBuiltin kFastAbs{1, fast_abs};
const FastBuiltin kFastSgn{1, fast_sgn};
const FastBuiltin kFastDv{2, fast_dv};
const FastBuiltin kFastZb{2, fast_zb};

// Takes n digits of the integer part after skipping the s lowest, ignoring the sign: 123456 with n
// = 2 and s = 1 gives 45.
Value fn_cf(BuiltinArgs& args) {
  const Num x = args.number();
  const int digits = number_format().max_digits();
  const std::int64_t n = args.integer(1, digits);
  // The bound depends on n, so n must be read first; together they cannot reach past the digits of
  // the number format.
  const std::int64_t s = args.integer(0, digits - n);
  if (x.is_real()) {
    const double part = std::floor(std::fabs(x.d) / std::pow(10.0, static_cast<double>(s)));
    return integer_result(static_cast<std::int64_t>(std::fmod(part, std::pow(10.0, static_cast<double>(n)))));
  }
  Int128 v = x.v < 0 ? -x.v : x.v;
  if (x.kind == Num::Kind::scaled) v /= pow10(x.places);
  return Value::of(Num::scaled_value(v / pow10(static_cast<int>(s)) % pow10(static_cast<int>(n)), 0));
}

Value fn_and(BuiltinArgs& args) {
  // Read separately to fix the argument order, as in dv.
  const std::int64_t a = bit_operand(args.number());
  return integer_result(a & bit_operand(args.number()));
}

Value fn_ior(BuiltinArgs& args) {
  const std::int64_t a = bit_operand(args.number());
  return integer_result(a | bit_operand(args.number()));
}

Value fn_xor(BuiltinArgs& args) {
  const std::int64_t a = bit_operand(args.number());
  return integer_result(a ^ bit_operand(args.number()));
}

// Turns hhmm into minutes: 130 gives 90. Division and remainder both truncate toward zero, so -130
// gives -90.
Value fn_hm(BuiltinArgs& args) {
  const std::int64_t t = args.integer();
  return integer_result(t / 100 * 60 + t % 100);
}

Value fn_col(BuiltinArgs& args) {
  const std::int64_t f = args.integer(0, 255);
  const std::int64_t b = args.integer(0, 255);
  // The offsets change at 8 for each argument separately: f = 1, b = 2 gives 20 + 1 + 212 - 120 -
  // 92 = 21, while f = 8, b = 8 gives 300.
  return integer_result(b * 10 + f + 212 - (b < 8 ? 120 : 0) - (f < 8 ? 92 : 0));
}

}  // namespace telun::lang

namespace telun::lang {

// Shared by cu and ce, which cut digits off, and rp, which rounds them. Numbers that are neither
// real nor scaled come back unchanged, keeping their kind.
Num to_places(const Num& x, int places, bool round) {
  if (x.is_real()) {
    const double scale = std::pow(10.0, places);
    const double r = round ? std::round(x.d * scale) : std::trunc(x.d * scale);
    return Num::real_value(r / scale, places);
  }
  if (x.kind != Num::Kind::scaled) return x;
  if (places >= x.places) return rescale(x, places);
  const Int128 unit = pow10(x.places - places);
  Int128 q = x.v / unit;
  const Int128 r = x.v % unit;
  // Rounds halves away from zero, as std::round does for reals: 2.345 to 2 places has unit 10, q
  // 234 and r 5, so q becomes 235, and -2.345 gives -2.35.
  if (round && (r < 0 ? -r : r) * 2 >= unit) q += x.v < 0 ? -1 : 1;
  return Num::scaled_value(q, places);
}

Value fn_cu(BuiltinArgs& args) {
  const Num x = args.number();
  return Value::of(to_places(x, static_cast<int>(args.integer(0, kMaxPlaces)), false));
}

Value fn_rp(BuiltinArgs& args) {
  const Num x = args.number();
  return Value::of(to_places(x, static_cast<int>(args.integer(0, kMaxPlaces)), true));
}

// Cuts toward zero, so -2.7 gives -2.
Value fn_ce(BuiltinArgs& args) { return Value::of(to_places(args.number(), 0, false)); }

}  // namespace telun::lang
