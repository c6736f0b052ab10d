// expr_string.cpp — string joins and comparisons: blank-insensitive order, folded equality.
#include "lang/value/expr_string.h"

#include <cstring>
#include <vector>

#include "lang/value/conditions.h"
#include "lang/value/letters.h"

namespace telun::lang {
namespace {

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// 16-bit characters of internal text; wide escapes give their code.
std::vector<char16_t> folded16(std::string_view s, bool accents) {
  std::vector<char16_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0x02 && i + 3 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xFD) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(s[i + 2]) | (static_cast<unsigned char>(s[i + 3]) << 8)));
      i += 3;
      continue;
    }
    out.push_back(accents ? upper_base16(c) : upper16(c));
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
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
  return folded16(a, fold_accents) == folded16(b, fold_accents);
}

}  // namespace telun::lang
