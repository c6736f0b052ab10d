// statement_text.h — small scanning helpers over statement text (internal 8-bit text).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/os/text.h"

namespace telun::lang {

inline bool blank(char c) { return c == ' ' || c == '\t'; }

inline void skip_blanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && blank(text[pos])) ++pos;
}

inline char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Lower-cases ASCII letters; wide-character groups stay as they are.
inline std::string lower_copy(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (os::wide_group_at(out, i)) i += os::kWideGroupSize - 1;
    else out[i] = lower_ascii(out[i]);
  }
  return out;
}

// The text from pos up to the next blank, `;` or `,` (pos is not moved).
inline std::string_view word_at(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && !blank(text[end]) && text[end] != ';' && text[end] != ',')
    end += os::wide_group_at(text, end) ? os::kWideGroupSize : 1;
  return text.substr(pos, std::min(end, text.size()) - pos);
}

// Reads a word at pos (blanks skipped before it) and moves pos after it.
inline std::string_view take_word(std::string_view text, std::size_t& pos) {
  skip_blanks(text, pos);
  const std::string_view w = word_at(text, pos);
  pos += w.size();
  return w;
}

inline std::string_view trim_left(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  return s;
}

inline std::string_view trim_right(std::string_view s) {
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

inline std::string_view trim_blanks(std::string_view s) { return trim_right(trim_left(s)); }

// The rest of the statement from pos with blanks at both ends removed.
inline std::string_view rest_trimmed(std::string_view text, std::size_t pos) {
  skip_blanks(text, pos);
  return trim_right(text.substr(std::min(pos, text.size())));
}

// Case-insensitive search for an ASCII needle.
inline std::size_t find_folded(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && lower_ascii(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace telun::lang
