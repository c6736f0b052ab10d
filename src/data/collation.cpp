// collation.cpp — three-level comparison forms of Czech text.
#include "data/collation.h"

#include <algorithm>
#include <array>

#include "lang/value/letters.h"
#include "platform/os/text.h"

namespace telun::data {
namespace {

// Primary weights: blank, signs, digits, then the letters in Czech order.
constexpr unsigned char kBlank = 0x02;
constexpr unsigned char kSignBase = 0x03;   // signs: kSignBase + (code % 32)
constexpr unsigned char kDigitBase = 0x30;  // 0x30..0x39
constexpr unsigned char kLetterBase = 0x40;
constexpr unsigned char kLevelEnd = 0x01;   // between the levels: below every weight

// The Czech alphabet's letters, in order; "ch" is written as '#'.
constexpr std::u16string_view kAlphabet = u"abcčdefgh#ijklmnopqrřsštuvwxyzž";

unsigned char letter_weight(char16_t base) {
  const std::size_t i = kAlphabet.find(base);
  return static_cast<unsigned char>(kLetterBase + (i == std::u16string_view::npos ? kAlphabet.size() : i));
}

// The accent class of a small letter: 0 none, 1 acute, 2 umlaut, 3 circumflex, 4 caron, 5 ring.
unsigned char accent_of(char16_t c) {
  switch (c) {
    case u'á': case u'é': case u'í': case u'ó': case u'ú': case u'ý': case u'ĺ': case u'ŕ': return 1;
    case u'ä': case u'ë': case u'ö': case u'ü': return 2;
    case u'ô': return 3;
    case u'ě': case u'ď': case u'ň': case u'ť': case u'ľ': return 4;
    case u'ů': return 5;
    default: return 0;
  }
}

// Letters of their own in the Czech alphabet: their base is themselves.
bool letter_of_its_own(char16_t c) { return c == u'č' || c == u'ř' || c == u'š' || c == u'ž'; }

// The three weights of one character (the digraph ch aside), and whether it can start or
// end that digraph.
struct CharWeights {
  unsigned char primary, secondary, tertiary;
  bool c, h;
};

CharWeights weights_of(unsigned char c) {
  const unsigned char same = kLevelEnd + 1;
  if (c == ' ') return {kBlank, same, same, false, false};
  if (c >= '0' && c <= '9') return {static_cast<unsigned char>(kDigitBase + (c - '0')), same, same, false, false};
  if (!lang::is_letter(c)) return {static_cast<unsigned char>(kSignBase + (c % 32)), same, same, false, false};
  const unsigned char lower = lang::fold_lower(c);
  const char16_t small = os::internal_to_unicode(lower);
  const bool capital = lower != c;
  const char16_t base = letter_of_its_own(small) ? small : os::internal_to_unicode(lang::fold_base_lower(c));
  return {letter_weight(base), static_cast<unsigned char>(same + (letter_of_its_own(small) ? 0 : accent_of(small))),
          static_cast<unsigned char>(same + (capital ? 1 : 0)), small == u'c', small == u'h'};
}

// The weights of every internal character, made once (the letter tables are read-only then).
const std::array<CharWeights, 256>& weight_table() {
  static const std::array<CharWeights, 256> table = [] {
    std::array<CharWeights, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = weights_of(static_cast<unsigned char>(c));
    return t;
  }();
  return table;
}

}  // namespace

std::string czech_comparison_form(std::string_view text) {
  const auto& table = weight_table();
  std::string out(text.size() * 3 + 2, static_cast<char>(kLevelEnd));
  std::size_t n = 0;
  char* primary = out.data();
  std::string secondary(text.size(), '\0'), tertiary(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const CharWeights& w = table[static_cast<unsigned char>(text[i])];
    // The digraph ch (any case) is one letter after h.
    if (w.c && i + 1 < text.size() && table[static_cast<unsigned char>(text[i + 1])].h) {
      primary[n] = static_cast<char>(letter_weight(u'#'));
      secondary[n] = static_cast<char>(kLevelEnd + 1);
      tertiary[n] = static_cast<char>(w.tertiary);
      ++n, ++i;
      continue;
    }
    primary[n] = static_cast<char>(w.primary);
    secondary[n] = static_cast<char>(w.secondary);
    tertiary[n] = static_cast<char>(w.tertiary);
    ++n;
  }
  out.resize(3 * n + 2);
  out[n] = static_cast<char>(kLevelEnd);
  std::copy(secondary.begin(), secondary.begin() + static_cast<std::ptrdiff_t>(n), out.begin() + static_cast<std::ptrdiff_t>(n) + 1);
  out[2 * n + 1] = static_cast<char>(kLevelEnd);
  std::copy(tertiary.begin(), tertiary.begin() + static_cast<std::ptrdiff_t>(n), out.begin() + 2 * static_cast<std::ptrdiff_t>(n) + 2);
  return out;
}

std::uint64_t czech_primary_head(std::string_view text) {
  const auto& table = weight_table();
  std::uint64_t head = 0;
  int n = 0;
  for (std::size_t i = 0; i < text.size() && n < 8; ++i, ++n) {
    const CharWeights& w = table[static_cast<unsigned char>(text[i])];
    if (w.c && i + 1 < text.size() && table[static_cast<unsigned char>(text[i + 1])].h) {
      head = head << 8 | letter_weight(u'#');
      ++i;
    } else {
      head = head << 8 | w.primary;
    }
  }
  return head << (8 * (8 - n));
}

int compare_czech(std::string_view a, std::string_view b) {
  const std::string fa = czech_comparison_form(a), fb = czech_comparison_form(b);
  return fa < fb ? -1 : fa > fb ? 1 : 0;
}

}  // namespace telun::data
