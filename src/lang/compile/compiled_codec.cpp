// compiled_codec.cpp — keyed scrambling of .cmp bodies and the .crt byte transform.
#include "lang/compile/compiled_codec.h"

#include <array>

namespace telun::lang {
namespace {

// S[i] = 167 i + 89 (mod 256) is a permutation because 167 is odd; 23 is the inverse of 167.
constexpr unsigned char substitute(unsigned v) { return static_cast<unsigned char>(167u * v + 89u); }
constexpr unsigned char unsubstitute(unsigned v) { return static_cast<unsigned char>(23u * (v - 89u)); }
constexpr unsigned char swap_nibbles(unsigned char b) { return static_cast<unsigned char>(b << 4 | b >> 4); }
static_assert(unsubstitute(substitute(200)) == 200);

}  // namespace

void scramble_cmp(std::string& body, std::uint16_t key) {
  std::uint32_t state = 0x9E3779B9u ^ (static_cast<std::uint32_t>(key) * 0x10001u);
  for (std::size_t pos = 0; pos < body.size(); ++pos) {
    // A xorshift step per byte, mixed with the position so equal bytes do not repeat.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const auto mix = static_cast<unsigned char>((state >> 11) ^ (pos * 131u) ^ key);
    body[pos] = static_cast<char>(static_cast<unsigned char>(body[pos]) ^ mix);
  }
}

void transform_crt(std::string& data) {
  for (std::size_t pos = 0; pos < data.size(); ++pos) {
    const unsigned b = static_cast<unsigned char>(data[pos]);
    data[pos] = static_cast<char>(swap_nibbles(substitute((b + pos) & 0xFF)));
  }
}

void untransform_crt(std::string& data) {
  for (std::size_t pos = 0; pos < data.size(); ++pos) {
    const unsigned char s = swap_nibbles(static_cast<unsigned char>(data[pos]));
    data[pos] = static_cast<char>((unsubstitute(s) - pos) & 0xFF);
  }
}

}  // namespace telun::lang
