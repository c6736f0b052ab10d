// text.h — the internal 8-bit character set at the border: to and from UTF-8 and Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telun::os {

// Unicode meaning of each internal byte (0 for unassigned bytes).
char16_t internal_to_unicode(unsigned char byte);
// Internal byte for a code point; letters the set lacks become their base letter; '?' otherwise.
unsigned char unicode_to_internal(char32_t code_point);
// Whether the code point has an internal byte of its own (not a base-letter substitute).
bool unicode_in_internal_set(char32_t code_point);

// The wide-character escape: a character outside the internal set travels as 0x02, 0xFD
// and its 16-bit code, low byte first.
inline constexpr unsigned char kWideEscape1 = 0x02;
inline constexpr unsigned char kWideEscape2 = 0xFD;
inline constexpr std::size_t kWideGroupSize = 4;

// Whether a wide-character group starts at i. Scanners of statement text step over such
// groups whole: their code bytes may be any byte, quotes and parentheses included.
inline bool wide_group_at(std::string_view text, std::size_t i) {
  return i + 3 < text.size() && static_cast<unsigned char>(text[i]) == kWideEscape1 &&
         static_cast<unsigned char>(text[i + 1]) == kWideEscape2;
}
// The first c at or after from that is not inside a wide-character group; npos when none.
inline std::size_t find_outside_wide(std::string_view text, char c, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (wide_group_at(text, i)) i += kWideGroupSize - 1;
    else if (text[i] == c) return i;
  }
  return std::string_view::npos;
}
// The same for a text of several bytes.
inline std::size_t find_outside_wide(std::string_view text, std::string_view what, std::size_t from) {
  for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
    if (wide_group_at(text, i)) i += kWideGroupSize - 1;
    else if (text.compare(i, what.size(), what) == 0) return i;
  }
  return std::string_view::npos;
}

// Internal text to UTF-8; wide-character escapes become their character.
std::string internal_to_utf8(std::string_view internal);
// UTF-8 to internal text; characters outside the set become base letters, or wide escapes
// when keep_wide is set. Invalid UTF-8 bytes are taken as code page 1250 (what old files hold).
std::string utf8_to_internal(std::string_view utf8, bool keep_wide = false);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);
// Decodes one UTF-8 sequence at `pos` (advancing it); returns 0xFFFFFFFF on a malformed one
// (and advances by one byte).
char32_t decode_utf8(std::string_view text, std::size_t& pos);

}  // namespace telun::os
