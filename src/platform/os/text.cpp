// text.cpp — internal character set to Unicode and back.
#include "platform/os/text.h"

#include <algorithm>
#include <array>

namespace telun::os {
namespace {

// Converts text between the internal 8-bit set and UTF-8 by way of code points. kDisplay maps
// bytes to code points, and the reverse table is built from it and the base letters on first use.
// internal_to_utf8 passes bytes and wide groups to append_utf8, while utf8_to_internal takes code
// points from decode_utf8, falls back to code page 1250 for malformed bytes, and then picks a byte
// or a wide group.
constexpr std::array<char16_t, 256> kDisplay = {
#include "platform/os/display_table.inc"
};

struct BaseLetter {
  char16_t code_point;
  char base;
};
constexpr BaseLetter kBaseLetters[] = {
#include "platform/os/base_letters.inc"
};

// Code page 1250 bytes 0x80..0xFF, for bytes of old files that are not UTF-8.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0, 0x201A, 0, 0x201E, 0x2026, 0x2020, 0x2021, 0, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Code points below 10000 to internal bytes. In byte, 0 means no mapping, except for code point 0
// itself; own tells real members of the set from base-letter substitutes, which leave it false.
struct ReverseTable {
  std::array<std::uint8_t, 10000> byte{};
  std::array<bool, 10000> own{};
  ReverseTable() {
    for (int cp = 0; cp < 128; ++cp) byte[cp] = static_cast<std::uint8_t>(cp), own[cp] = true;
    // Base letters go in before the display table, so a letter that has its own byte overwrites
    // its substitute.
    for (const auto& b : kBaseLetters) byte[b.code_point] = static_cast<std::uint8_t>(b.base);
    // Counting down lets the lowest byte win when several show the same code point.
    for (int i = 255; i >= 0x20; --i) {
      char16_t cp = kDisplay[i];
      // An ASCII code point keeps its own number even if another byte displays the same character.
      if (cp != 0 && cp < byte.size() && !(cp < 128 && cp != i)) {
        byte[cp] = static_cast<std::uint8_t>(i);
        own[cp] = true;
      }
    }
    byte[0x00A0] = ' ';  // no-break space
  }
};

const ReverseTable& reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

char16_t internal_to_unicode(unsigned char byte) { return kDisplay[byte]; }

unsigned char unicode_to_internal(char32_t cp) {
  if (cp < 10000) {
    auto b = reverse().byte[cp];
    if (b != 0 || cp == 0) return b;
  }
  return '?';
}

bool unicode_in_internal_set(char32_t cp) { return cp < 10000 && reverse().own[cp]; }

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t decode_utf8(std::string_view s, std::size_t& pos) {
  const auto c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // The last byte needed is at pos + extra, so a sequence cut off by the end of the text counts as
  // malformed.
  if (extra < 0 || pos + extra >= s.size()) {
    ++pos;
    return 0xFFFFFFFF;
  }
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra bytes.
  // For C4 8D, 0xC4 gives 4, and 4 << 6 with 0x0D gives 0x10D.
  char32_t cp = c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const auto cc = static_cast<unsigned char>(s[pos + i]);
    if ((cc & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFFFFFF;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest code point each length may carry; overlong forms such as C0 80 are refused.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF) {
    ++pos;
    return 0xFFFFFFFF;
  }
  pos += extra + 1;
  return cp;
}

std::string internal_to_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 4);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<unsigned char>(in[i]);
    // An incomplete group at the end of the text fails this test, and its 0x02 passes through as a
    // control character.
    if (b == kWideEscape1 && i + 3 < in.size() && static_cast<unsigned char>(in[i + 1]) == kWideEscape2) {
      const char32_t cp = static_cast<unsigned char>(in[i + 2]) | (static_cast<unsigned char>(in[i + 3]) << 8);
      append_utf8(out, cp);
      // The loop's own step adds the fourth byte of the group.
      i += 3;
    } else if (b < 0x20) {
      out += static_cast<char>(b);  // control characters stay controls in text
    } else {
      const char16_t cp = kDisplay[b];
      append_utf8(out, cp != 0 ? cp : U'?');
    }
  }
  return out;
}

std::string utf8_to_internal(std::string_view in, bool keep_wide) {
  std::string out;
  out.reserve(in.size());
  std::size_t pos = 0;
  while (pos < in.size()) {
    const std::size_t start = pos;
    char32_t cp = decode_utf8(in, pos);
    if (cp == 0xFFFFFFFF) {
      const auto b = static_cast<unsigned char>(in[start]);
      // ASCII bytes always decode, so a malformed byte is at least 0x80 and the index stays within
      // the table. Only that byte was consumed; decoding resumes at the next one.
      cp = kCp1250High[b - 0x80];
      if (cp == 0) cp = U'?';
    }
    // A wide group holds 16 bits, so code points above 0xFFFF become '?' even with keep_wide. With
    // it, U+4E2D becomes 02 FD 2D 4E; without it, '?'.
    if (cp < 0x20 || unicode_in_internal_set(cp) || !keep_wide || cp > 0xFFFF) {
      out += static_cast<char>(cp < 0x20 ? static_cast<unsigned char>(cp) : unicode_to_internal(cp));
    } else {
      out += static_cast<char>(kWideEscape1);
      out += static_cast<char>(kWideEscape2);
      out += static_cast<char>(cp & 0xFF);
      out += static_cast<char>(cp >> 8);
    }
  }
  return out;
}

}  // namespace telun::os
