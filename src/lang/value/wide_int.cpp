// wide_int.cpp — 256-bit unsigned multiply and long division.
#include "lang/value/wide_int.h"

namespace telun::lang {

// Treats a 256-bit number as two 128-bit halves and passes carries and borrows between them by
// hand. Products are assembled from 64-bit pieces, whose partial products fit in 128 bits.
// Division works bit by bit and uses sub_wide to take the divisor off.
U256 mul_wide(UInt128 a, UInt128 b) {
  const UInt128 mask = ~static_cast<std::uint64_t>(0);
  const UInt128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
  const UInt128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // Three terms below 2^64 cannot overflow here; the part above 64 bits is the carry into hi.
  const UInt128 mid = (p00 >> 64) + (p01 & mask) + (p10 & mask);
  U256 r;
  r.lo = (p00 & mask) | (mid << 64);
  r.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  return r;
}

bool mul_wide(const U256& a, UInt128 b, U256& out) {
  const U256 low = mul_wide(a.lo, b);
  const U256 high = mul_wide(a.hi, b);
  // a.hi * b already weighs 2^128, so its upper half lies beyond 256 bits.
  if (high.hi != 0) return false;
  out.lo = low.lo;
  out.hi = low.hi + high.lo;
  return out.hi >= low.hi;
}

U256 add_wide(const U256& a, const U256& b) {
  U256 r;
  r.lo = a.lo + b.lo;
  // A wrapped low sum is smaller than its addend: 2^128-1 plus 1 gives 0, so 1 is carried.
  r.hi = a.hi + b.hi + (r.lo < a.lo ? 1 : 0);
  return r;
}

U256 sub_wide(const U256& a, const U256& b) {
  U256 r;
  r.lo = a.lo - b.lo;
  r.hi = a.hi - b.hi - (a.lo < b.lo ? 1 : 0);
  return r;
}

void divmod_wide(const U256& a, const U256& d, U256& quotient, U256& remainder) {
  if (a.fits128() && d.fits128()) {
    quotient = U256::from(a.lo / d.lo);
    remainder = U256::from(a.lo % d.lo);
    return;
  }
  U256 q, r;
  for (int bit = 255; bit >= 0; --bit) {
    // Must precede the shift of r.lo, whose top bit would otherwise be lost.
    r.hi = (r.hi << 1) | (r.lo >> 127);
    r.lo <<= 1;
    const UInt128 in = bit >= 128 ? (a.hi >> (bit - 128)) & 1 : (a.lo >> bit) & 1;
    r.lo |= in;
    if (r >= d) {
      r = sub_wide(r, d);
      if (bit >= 128) q.hi |= static_cast<UInt128>(1) << (bit - 128);
      else q.lo |= static_cast<UInt128>(1) << bit;
    }
  }
  quotient = q;
  remainder = r;
}

}  // namespace telun::lang
