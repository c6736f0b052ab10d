// collation.cpp — three-level comparison forms of Czech text.
#include "data/collation.h"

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

// The three weights of one character, and whether it is a c or an h (the digraph ch).
struct Weights {
  unsigned char primary, secondary, tertiary;
  bool c, h, capital;
};

Weights weights_of(unsigned char c) {
  constexpr unsigned char plain = kLevelEnd + 1;
  if (c == ' ') return {kBlank, plain, plain, false, false, false};
  if (c >= '0' && c <= '9') return {static_cast<unsigned char>(kDigitBase + (c - '0')), plain, plain, false, false, false};
  if (!lang::is_letter(c)) return {static_cast<unsigned char>(kSignBase + (c % 32)), plain, plain, false, false, false};
  const unsigned char lower = lang::fold_lower(c);
  const char16_t small = os::internal_to_unicode(lower);
  const bool capital = lower != c;
  const char16_t base = letter_of_its_own(small) ? small : os::internal_to_unicode(lang::fold_base_lower(c));
  return {letter_weight(base),
          static_cast<unsigned char>(plain + (letter_of_its_own(small) ? 0 : accent_of(small))),
          static_cast<unsigned char>(plain + (capital ? 1 : 0)), small == u'c', small == u'h', capital};
}

const std::array<Weights, 256>& weight_table() {
  static const std::array<Weights, 256> table = [] {
    std::array<Weights, 256> t{};
    for (int c = 0; c < 256; ++c) t[std::size_t(c)] = weights_of(static_cast<unsigned char>(c));
    return t;
  }();
  return table;
}

}  // namespace

std::string czech_comparison_form(std::string_view text) {
  const auto& table = weight_table();
  thread_local std::string secondary, tertiary;
  secondary.clear();
  tertiary.clear();
  std::string out;
  out.reserve(3 * text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Weights& w = table[static_cast<unsigned char>(text[i])];
    // The digraph ch (any case) is one letter after h.
    if (w.c && i + 1 < text.size() && table[static_cast<unsigned char>(text[i + 1])].h) {
      out.push_back(static_cast<char>(letter_weight(u'#')));
      secondary.push_back(static_cast<char>(kLevelEnd + 1));
      tertiary.push_back(static_cast<char>(kLevelEnd + 1 + (w.capital ? 1 : 0)));
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(w.primary));
    secondary.push_back(static_cast<char>(w.secondary));
    tertiary.push_back(static_cast<char>(w.tertiary));
  }
  out.push_back(static_cast<char>(kLevelEnd));
  out += secondary;
  out.push_back(static_cast<char>(kLevelEnd));
  out += tertiary;
  return out;
}

int compare_czech(std::string_view a, std::string_view b) {
  const std::string fa = czech_comparison_form(a), fb = czech_comparison_form(b);
  return fa < fb ? -1 : fa > fb ? 1 : 0;
}

}  // namespace telun::data
