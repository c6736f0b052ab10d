// wide_int.h — unsigned 256-bit integers for the intermediate products and quotients of
// exact decimal arithmetic.
#pragma once

#include <cstdint>

namespace telun::lang {

using UInt128 = unsigned __int128;

struct U256 {
  UInt128 hi = 0, lo = 0;

  static U256 from(UInt128 v) { return {0, v}; }
  bool fits128() const { return hi == 0; }
  bool operator==(const U256& o) const = default;
  bool operator<(const U256& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
  bool operator>=(const U256& o) const { return !(*this < o); }
};

// Full product of two 128-bit values.
U256 mul_wide(UInt128 a, UInt128 b);
// Product of a 256-bit value and a 128-bit one; false on overflow beyond 256 bits.
bool mul_wide(const U256& a, UInt128 b, U256& out);
U256 add_wide(const U256& a, const U256& b);
U256 sub_wide(const U256& a, const U256& b);
// Quotient and remainder (divisor must not be 0).
void divmod_wide(const U256& a, const U256& d, U256& quotient, U256& remainder);

}  // namespace telun::lang
