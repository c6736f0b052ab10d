// decimal.cpp — exact scaled-decimal arithmetic with 256-bit intermediates, and the
// double arithmetic of floating-point mode.
#include "lang/value/decimal.h"

#include <algorithm>

#include "lang/value/wide_int.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Computes on scaled integers, where v and places stand for v / 10^places, and switches to doubles
// when an operand is real or floating mode is on. Date and time operands first become plain
// integers. Products and quotients are formed as 256-bit magnitudes with the sign kept apart, then
// settle rounds them, checks them against the format's capacity and puts the sign back. A scaled
// result that does not fit raises the overflow error instead of wrapping.
constexpr char kAddOverflow = '+';
constexpr char kMulOverflow = '*';
constexpr char kDivOverflow = '/';

[[noreturn]] void overflow(char operation) { raise_overflow(operation); }

// Negating after the cast to unsigned keeps the most negative Int128 well defined.
UInt128 magnitude(Int128 v) { return v < 0 ? -static_cast<UInt128>(v) : static_cast<UInt128>(v); }

bool use_double(const Num& a, const Num& b) {
  return a.is_real() || b.is_real() || number_format().floating;
}

Num checked(Int128 v, int places, char operation) {
  if (magnitude(v) > static_cast<UInt128>(max_magnitude())) overflow(operation);
  return Num::scaled_value(v, places);
}

// A signed value held as sign and 256-bit magnitude, brought down to 'places' decimals
// from 'from' decimals by the rounding rule, then checked.
Num settle(bool neg, U256 m, int from, int places, char operation) {
  if (from > places) {
    const U256 d = U256::from(static_cast<UInt128>(pow10(from - places)));
    U256 q, r;
    divmod_wide(m, d, q, r);
    // Half or more of the divisor rounds the magnitude up, so both signs round away from zero:
    // 1.25 to one place has q 12 and r 5, giving 1.3, or 1.2 with rounding off.
    if (number_settings().rounding) {
      U256 twice = add_wide(r, r);
      if (twice >= d) q = add_wide(q, U256::from(1));
    }
    m = q;
  }
  // lo is only the low half, so fits128 has to be tested before it is compared.
  if (!m.fits128() || m.lo > static_cast<UInt128>(max_magnitude())) overflow(operation);
  const Int128 v = static_cast<Int128>(m.lo);
  return Num::scaled_value(neg ? -v : v, places);
}

// Aligns two scaled values on the larger places; false when that overflows 128 bits.
bool align(const Num& a, const Num& b, Int128& x, Int128& y, int& places) {
  places = std::max(a.places, b.places);
  x = a.v;
  y = b.v;
  const int da = places - a.places, db = places - b.places;
  if (da > 0) {
    // The bound is tested before multiplying, because signed overflow would be undefined; the
    // scaled value stays within 10^38, which Int128 can hold.
    if (da > 36 || magnitude(x) > static_cast<UInt128>(pow10(38 - da))) return false;
    x *= pow10(da);
  }
  if (db > 0) {
    if (db > 36 || magnitude(y) > static_cast<UInt128>(pow10(38 - db))) return false;
    y *= pow10(db);
  }
  return true;
}

// m × 10^n; false when it leaves 256 bits.
bool scale_up(U256& m, int n) {
  while (n > 0) {
    // 10^38 is the largest power of ten that fits Int128, so larger shifts go in several steps.
    const int step = std::min(n, 38);
    if (!mul_wide(m, static_cast<UInt128>(pow10(step)), m)) return false;
    n -= step;
  }
  return true;
}

Num real_result(double d, int places) { return Num::real_value(d, std::min(places, kMaxPlaces)); }

// Value of a date or time number taken as a plain integer.
Num plain(const Num& a) {
  if (a.kind == Num::Kind::scaled || a.is_real()) return a;
  return Num::scaled_value(a.v, 0);
}

}  // namespace

void raise_overflow(char operation) {
  raise_error(kErrOverflow, os::utf8_to_internal(std::string("Operace ") + operation + " přetečení"));
}

Num add(const Num& x, const Num& y) {
  // A date or time operand loses its kind here, so the sum is an ordinary number.
  const Num a = plain(x), b = plain(y);
  if (use_double(a, b)) return real_result(a.as_double() + b.as_double(), std::max(a.places, b.places));
  if (a.places == b.places) return checked(a.v + b.v, a.places, kAddOverflow);
  Int128 p, q;
  int places;
  if (!align(a, b, p, q, places)) overflow(kAddOverflow);
  return checked(p + q, places, kAddOverflow);
}

Num subtract(const Num& a, const Num& b) { return add(a, negate(b)); }

Num negate(const Num& a) {
  Num r = plain(a);
  if (r.is_real()) r.d = -r.d;
  else r.v = -r.v;
  return r;
}

Num multiply(const Num& x, const Num& y) {
  const Num a = plain(x), b = plain(y);
  if (use_double(a, b)) return real_result(a.as_double() * b.as_double(), std::max(a.places, b.places));
  const int places = a.places + b.places;
  const UInt128 ma = magnitude(a.v), mb = magnitude(b.v);
  const bool neg = (a.v < 0) != (b.v < 0);
  const U256 product = mul_wide(ma, mb);
  const UInt128 limit = static_cast<UInt128>(max_magnitude());
  if (product.fits128() && product.lo <= limit && places <= kMaxPlaces) {
    const Int128 v = static_cast<Int128>(product.lo);
    return Num::scaled_value(neg ? -v : v, places);
  }
  // Drop as few places as make the product fit.
  int keep = std::min(places, kMaxPlaces);
  // Finds the most places that still fit. With a limit of 999, 12.5 × 12.5 is 15625 at two places;
  // 15625 and 1562 are too large, 156 fits, so keep ends at 0. If nothing fits, keep is also 0 and
  // settle raises the overflow.
  while (keep > 0) {
    U256 probe = product;
    if (places - keep > 0) {
      U256 r;
      divmod_wide(product, U256::from(static_cast<UInt128>(pow10(places - keep))), probe, r);
    }
    if (probe.fits128() && probe.lo <= limit) break;
    --keep;
  }
  // Works from the full product, not from the truncated probe, so rounding happens once and sees
  // every dropped digit.
  return settle(neg, product, places, keep, kMulOverflow);
}

Num divide(const Num& x, const Num& y, int min_places) {
  const Num a = plain(x), b = plain(y);
  const int places = std::min(std::max({static_cast<int>(a.places), static_cast<int>(b.places), min_places}), kMaxPlaces);
  // Comes before the choice of doubles, so neither path below divides by zero.
  if (b.is_zero()) {
    if (a.is_zero()) return use_double(a, b) ? real_result(0, places) : Num::scaled_value(0, places);
    // The "all nines" words, also where the operation would give a double.
    const NumberFormat& f = number_format();
    Int128 nines = 0;
    if (f.binary()) nines = 999999999999999999LL;
    else for (int i = 0; i < f.words; ++i) nines = nines * 1000000000 + 99999999;
    return Num::scaled_value(nines, places);
  }
  if (use_double(a, b)) return real_result(a.as_double() / b.as_double(), places);
  // q = a.v × 10^(places + pb - pa) / b.v
  const int shift = places + b.places - a.places;
  const bool neg = (a.v < 0) != (b.v < 0);
  U256 dividend = U256::from(magnitude(a.v));
  if (!scale_up(dividend, shift)) overflow(kDivOverflow);
  const U256 divisor = U256::from(magnitude(b.v));
  U256 q, r;
  divmod_wide(dividend, divisor, q, r);
  if (number_settings().rounding && add_wide(r, r) >= divisor) q = add_wide(q, U256::from(1));
  // Equal places mean settle only checks the range and sets the sign; the rounding was done above
  // against the real divisor.
  return settle(neg, q, places, places, kDivOverflow);
}

Num truncated_quotient(const Num& x, const Num& y) {
  const Num a = plain(x), b = plain(y);
  // |a| / |b| = (|a.v| × 10^pb) / (|b.v| × 10^pa)
  U256 dividend = U256::from(magnitude(a.v)), divisor = U256::from(magnitude(b.v));
  if (!scale_up(dividend, b.places) || !scale_up(divisor, a.places)) overflow(kDivOverflow);
  U256 q, r;
  divmod_wide(dividend, divisor, q, r);
  // Passing 0 for both places skips settle's rounding step: -7.5 / 2 becomes 75 / 20, giving -3.
  return settle((a.v < 0) != (b.v < 0), q, 0, 0, kDivOverflow);
}

Num rescale(const Num& x, int places) {
  const Num a = plain(x);
  places = std::clamp(places, 0, kMaxPlaces);
  // Only the recorded places change; the double keeps its digits.
  if (a.is_real()) return Num::real_value(a.d, places);
  if (places == a.places) return a;
  if (places > a.places) {
    U256 m = U256::from(magnitude(a.v));
    if (!scale_up(m, places - a.places)) overflow(kMulOverflow);
    return settle(a.v < 0, m, places, places, kMulOverflow);
  }
  return settle(a.v < 0, U256::from(magnitude(a.v)), a.places, places, kMulOverflow);
}

int compare(const Num& x, const Num& y) {
  const Num a = plain(x), b = plain(y);
  // Floating mode is not asked here, so two scaled values compare exactly in every mode.
  if (a.is_real() || b.is_real()) {
    const double p = a.as_double(), q = b.as_double();
    return p < q ? -1 : p > q ? 1 : 0;
  }
  if (a.places == b.places) return a.v < b.v ? -1 : a.v > b.v ? 1 : 0;
  if ((a.v < 0) != (b.v < 0)) return a.v < 0 ? -1 : 1;
  const bool neg = a.v < 0;
  const int places = std::max(a.places, b.places);
  U256 ma = U256::from(magnitude(a.v)), mb = U256::from(magnitude(b.v));
  const bool fa = scale_up(ma, places - a.places), fb = scale_up(mb, places - b.places);
  // Only the side with fewer places is scaled; if it leaves 256 bits it is the larger magnitude.
  // Negative values reverse the order: -1.5 against -1.25 compares 150 with 125, then returns -1.
  const int c = !fa ? 1 : !fb ? -1 : ma < mb ? -1 : mb < ma ? 1 : 0;
  return neg ? -c : c;
}

}  // namespace telun::lang
