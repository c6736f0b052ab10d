// scramble.cpp — a fixed permutation of the 256 byte values, keyed by the low key byte plus
// the low position byte before it and by the high key byte plus the 256-byte step after it.
#include "data/scramble.h"

#include <array>

namespace telun::data {
namespace {

struct Tables {
  std::array<std::uint8_t, 256> forward{}, inverse{};
  Tables() {
    for (int i = 0; i < 256; ++i) forward[i] = std::uint8_t(i);
    std::uint32_t x = 0x2545F491;  // fixed seed: every reader and writer must agree
    for (int i = 255; i > 0; --i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const int j = int(x % std::uint32_t(i + 1));
      std::swap(forward[i], forward[j]);
    }
    for (int i = 0; i < 256; ++i) inverse[forward[i]] = std::uint8_t(i);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

void Scrambler::scramble(std::uint8_t* data, std::size_t length, std::int64_t position) const {
  if (!active_) return;
  const auto& f = tables().forward;
  const std::uint8_t lo = std::uint8_t(key_), hi = std::uint8_t(key_ >> 8);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t p = std::uint64_t(position) + i;
    const std::uint8_t t = f[std::uint8_t(data[i] + lo + std::uint8_t(p))];
    data[i] = std::uint8_t(t + hi + std::uint8_t(p >> 8));
  }
}

void Scrambler::unscramble(std::uint8_t* data, std::size_t length, std::int64_t position) const {
  if (!active_) return;
  const auto& inv = tables().inverse;
  const std::uint8_t lo = std::uint8_t(key_), hi = std::uint8_t(key_ >> 8);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t p = std::uint64_t(position) + i;
    const std::uint8_t t = std::uint8_t(data[i] - hi - std::uint8_t(p >> 8));
    data[i] = std::uint8_t(inv[t] - lo - std::uint8_t(p));
  }
}

}  // namespace telun::data
