// kamenicky.cpp — fixed tables between code page 1 bytes, internal bytes and Unicode.
#include "screen/kamenicky.h"

#include <array>

#include "platform/os/text.h"
#include "screen/charset.h"

namespace telun::screen {
namespace {

// PC meanings of 0x80..0xFF, for bytes that no internal character reaches.
constexpr char16_t kPcHigh[128] = {
    0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D, 0x011B, 0x011A, 0x0139, 0x00CD, 0x013E, 0x013A, 0x00C4, 0x00C1,
    0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA, 0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0148, 0x0147, 0x016E, 0x00D4, 0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A7, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Builds the three lookup arrays once, from the descriptor tables of code pages 0 and 1. The same
// position in both tables stands for the same character, so finding an internal byte in one gives
// its code page 1 byte in the other. Bytes that find no partner keep their own value in both
// directions.
struct Tables {
  std::array<char32_t, 256> unicode{};
  std::array<std::uint8_t, 256> to_pc{}, from_pc{};
  Tables() {
    const std::uint8_t* internal = code_page_descriptor(0);
    const std::uint8_t* pc = code_page_descriptor(1);
    std::array<bool, 256> reached{};
    for (int c = 0; c < 256; ++c) to_pc[c] = from_pc[c] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 0x80; ++c) unicode[c] = os::internal_to_unicode(static_cast<unsigned char>(c)), reached[c] = true;
    // Several internal bytes may map to one code page 1 byte, but the first one linked owns the
    // way back and the Unicode meaning. Call order therefore decides what from_pc returns.
    auto link = [&](int in, int out) {
      to_pc[in] = static_cast<std::uint8_t>(out);
      if (reached[out]) return;
      reached[out] = true;
      from_pc[out] = static_cast<std::uint8_t>(in);
      unicode[out] = os::internal_to_unicode(static_cast<unsigned char>(in));
    };
    // Linked before the table search so that no later byte can claim these four codes:
    // from_pc[0xD6] stays 0xA8.
    const std::uint8_t fixed[4][2] = {{0xA8, 0xD6}, {0xA9, 0xD3}, {0xAA, 0xD2}, {0xAB, 0xD0}};
    for (const auto& f : fixed) link(f[0], f[1]);
    for (int c = 0x80; c < 0x100; ++c) {
      if (c >= 0xA8 && c <= 0xAB) continue;
      for (int j = 0; j < kDescriptorGroups * 4; ++j)
        if (internal[j] == c) {
          // Only the first position of c counts. If it opens a group of four, or the partner is
          // below 0x80, c keeps its identity mapping.
          if (j % 4 != 0 && pc[j] >= 0x80) link(c, pc[j]);
          break;
        }
    }
    // Runs last because it needs the final reached flags; 0xB3, if unreached, takes entry 0x33,
    // U+2502.
    for (int b = 0x80; b < 0x100; ++b)
      if (!reached[b]) unicode[b] = kPcHigh[b - 0x80];
  }
};

// Built at the first lookup, since the constructor calls into the charset and text modules.
const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

char32_t kamenicky_to_unicode(std::uint8_t byte) { return tables().unicode[byte]; }
std::uint8_t internal_to_kamenicky(std::uint8_t byte) { return tables().to_pc[byte]; }
std::uint8_t kamenicky_to_internal(std::uint8_t byte) { return tables().from_pc[byte]; }

// Scans upwards, so the lowest byte wins when two share a code point.
int unicode_to_kamenicky(char32_t cp) {
  for (int b = 0; b < 256; ++b)
    if (tables().unicode[b] == cp) return b;
  return -1;
}

}  // namespace telun::screen
