// text_search.cpp — folded and byte-wise comparison and search of texts.
#include "lang/value/text_search.h"

#include <array>

#include "lang/value/letters.h"

namespace telun::lang {
namespace {

// Compares and searches 8-bit texts through per-byte keys: a byte is either taken as it is or
// folded, and folding turns a zero byte into a blank. Comparison and substring search go through
// char_of, while trimming and set search look at the raw bytes. Searches count from 1, which
// leaves 0 free for no match.
char16_t folded(unsigned char c) { return c == 0 ? u' ' : upper_base16(c); }

char16_t char_of(std::string_view s, std::size_t i, Fold fold) {
  const auto c = static_cast<unsigned char>(s[i]);
  return fold == Fold::letters ? folded(c) : c;
}

bool matches_at(std::string_view a, std::size_t at, std::string_view b, Fold fold) {
  for (std::size_t j = 0; j < b.size(); ++j)
    if (char_of(a, at + j, fold) != char_of(b, j, fold)) return false;
  return true;
}

}  // namespace

std::string_view trim_trailing_blanks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return text.substr(0, n);
}

// With Fold::bytes, "ab" against "abc" has no differing pair and gives 2 - 3 = -1.
std::int64_t compare_texts(std::string_view a, std::string_view b, Fold fold, bool trim) {
  if (trim) {
    a = trim_trailing_blanks(a);
    b = trim_trailing_blanks(b);
  }
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t ca = char_of(a, i, fold), cb = char_of(b, i, fold);
    if (ca != cb) return static_cast<std::int64_t>(ca) - static_cast<std::int64_t>(cb);
  }
  return static_cast<std::int64_t>(a.size()) - static_cast<std::int64_t>(b.size());
}

std::size_t find_text(std::string_view a, std::string_view b, Fold fold, bool from_end) {
  if (b.empty() || b.size() > a.size()) return 0;
  // The size check above keeps this unsigned subtraction from wrapping; with equal sizes only
  // start 0 is tried.
  const std::size_t last = a.size() - b.size();
  if (from_end) {
    for (std::size_t i = last + 1; i-- > 0;)
      if (matches_at(a, i, b, fold)) return i + 1;
  } else {
    for (std::size_t i = 0; i <= last; ++i)
      if (matches_at(a, i, b, fold)) return i + 1;
  }
  return 0;
}

std::size_t find_in_set(std::string_view a, std::string_view set, bool in_set, bool from_end) {
  std::array<bool, 256> member{};
  // A char can be negative, so the cast keeps the index in 0..255.
  for (const char c : set) member[static_cast<unsigned char>(c)] = true;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const std::size_t i = from_end ? a.size() - 1 - k : k;
    if (member[static_cast<unsigned char>(a[i])] == in_set) return i + 1;
  }
  return 0;
}

}  // namespace telun::lang
