// letters.cpp — case and accent folding tables of the internal set, built from its
// Unicode meaning.
#include "lang/value/letters.h"

#include <array>

#include "platform/os/text.h"

namespace telun::lang {
namespace {

// Folds every byte of the internal set in advance and keeps the results in tables indexed by the
// byte. The Tables constructor turns a byte into its Unicode character, passes it through base_of,
// lower_of and upper_of, and maps lower-case results back to bytes, while upper-case ones stay 16
// bits wide. The public functions only read an entry, so the linear search in base_of costs
// nothing after the first call.
struct BaseLetter {
  char16_t code_point;
  char base;
};
constexpr BaseLetter kBaseLetters[] = {
#include "platform/os/base_letters.inc"
};

char16_t base_of(char16_t u) {
  if (u < 128) return u;
  for (const auto& b : kBaseLetters)
    if (b.code_point == u) return static_cast<char16_t>(b.base);
  return u;
}

// Lower-case partner within Latin-1, Latin Extended-A, Greek and Cyrillic.
char16_t lower_of(char16_t u) {
  if (u < 128) return (u >= 'A' && u <= 'Z') ? u + 32 : u;
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return u + 0x20;
  // Upper case is even in these runs, so setting the low bit turns 0x100 into 0x101 and leaves
  // 0x101 alone. In the runs of the next line upper case is odd: 0x139 goes to 0x13A.
  if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) return u | 1;
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return (u & 1) ? u + 1 : u;
  if (u == 0x178) return 0xFF;
  if (u >= 0x391 && u <= 0x3AB && u != 0x3A2) return u + 0x20;
  if (u >= 0x410 && u <= 0x42F) return u + 0x20;
  if (u >= 0x400 && u <= 0x40F) return u + 0x50;
  return u;
}

char16_t upper_of(char16_t u) {
  if (u < 128) return (u >= 'a' && u <= 'z') ? u - 32 : u;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 0x20;
  if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) return u & ~1;
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return (u & 1) ? u : u - 1;
  if (u == 0xFF) return 0x178;
  // The final sigma 0x3C2 stays as it is, since subtracting 0x20 would give 0x3A2, which is
  // unassigned.
  if (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2) return u - 0x20;
  if (u >= 0x430 && u <= 0x44F) return u - 0x20;
  if (u >= 0x450 && u <= 0x45F) return u - 0x50;
  return u;
}

struct Tables {
  std::array<bool, 256> letter{};
  std::array<unsigned char, 256> lower{}, base_lower{};
  std::array<char16_t, 256> upper{}, upper_base{};
  Tables() {
    for (int c = 0; c < 256; ++c) {
      const auto b = static_cast<unsigned char>(c);
      const char16_t u = c < 128 ? static_cast<char16_t>(c) : os::internal_to_unicode(b);
      letter[c] = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                  (c >= 128 && u != 0 && (lower_of(u) != u || upper_of(u) != u || base_of(u) != u));
      const char16_t lo = lower_of(u);
      // A lower-case partner that the internal set lacks has no byte to store, so such a byte
      // folds to itself.
      lower[c] = (c >= 128 && lo != u && os::unicode_in_internal_set(lo)) ? os::unicode_to_internal(lo)
               : c < 128 ? static_cast<unsigned char>(lo) : b;
      const char16_t bl = lower_of(base_of(u));
      base_lower[c] = bl < 128 ? static_cast<unsigned char>(bl) : lower[c];
      // A byte without Unicode meaning stands for its own value, which keeps such bytes different
      // from each other.
      upper[c] = u == 0 ? static_cast<char16_t>(c) : upper_of(u);
      upper_base[c] = upper_of(base_of(u == 0 ? static_cast<char16_t>(c) : u));
    }
  }
};

// Shared: read-only once built (the first call builds it, once, thread-safely).
const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

bool is_letter(unsigned char c) { return tables().letter[c]; }
unsigned char fold_lower(unsigned char c) { return tables().lower[c]; }
unsigned char fold_base_lower(unsigned char c) { return tables().base_lower[c]; }
const unsigned char* base_lower_table() { return tables().base_lower.data(); }
char16_t upper16(unsigned char c) { return tables().upper[c]; }
char16_t upper_base16(unsigned char c) { return tables().upper_base[c]; }

}  // namespace telun::lang
