// expr_string.cpp — string joins and comparisons: blank-insensitive order, folded equality.
#include "lang/value/expr_string.h"

#include <cstring>

#include "lang/value/conditions.h"
#include "lang/value/letters.h"

namespace telun::lang {
namespace {

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The next 16-bit character of internal text from i, folded; a wide escape gives its code.
char16_t next_folded(std::string_view s, std::size_t& i, bool accents) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == 0x02 && i + 3 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xFD) {
    const auto code = static_cast<char16_t>(static_cast<unsigned char>(s[i + 2]) | (static_cast<unsigned char>(s[i + 3]) << 8));
    i += 4;
    return code;
  }
  ++i;
  return accents ? upper_base16(c) : upper16(c);
}

// Whether the rest of s from i folds to blanks only.
bool blanks_after(std::string_view s, std::size_t i, bool accents) {
  while (i < s.size())
    if (next_folded(s, i, accents) != u' ') return false;
  return true;
}

}  // namespace

void join_trimmed(std::string& a, std::string_view b) {
  a.resize(trim_right(a).size());
  a.append(b);
}

int compare_strings(std::string_view a, std::string_view b) {
  a = trim_right(a);
  b = trim_right(b);
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool equal_folded(std::string_view a, std::string_view b, bool fold_accents) {
  // Character by character; a difference before either side's trailing blanks decides.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (next_folded(a, i, fold_accents) != next_folded(b, j, fold_accents)) return false;
  return blanks_after(a, i, fold_accents) && blanks_after(b, j, fold_accents);
}

}  // namespace telun::lang
