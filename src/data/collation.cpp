// collation.cpp — three-level comparison forms of Czech text.
#include "data/collation.h"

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

}  // namespace

std::string czech_comparison_form(std::string_view text) {
  std::string primary, secondary, tertiary;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      primary.push_back(static_cast<char>(kBlank));
      secondary.push_back(static_cast<char>(kLevelEnd + 1));
      tertiary.push_back(static_cast<char>(kLevelEnd + 1));
      continue;
    }
    if (c >= '0' && c <= '9') {
      primary.push_back(static_cast<char>(kDigitBase + (c - '0')));
      secondary.push_back(static_cast<char>(kLevelEnd + 1));
      tertiary.push_back(static_cast<char>(kLevelEnd + 1));
      continue;
    }
    if (!lang::is_letter(c)) {
      primary.push_back(static_cast<char>(kSignBase + (c % 32)));
      secondary.push_back(static_cast<char>(kLevelEnd + 1));
      tertiary.push_back(static_cast<char>(kLevelEnd + 1));
      continue;
    }
    const unsigned char lower = lang::fold_lower(c);
    const char16_t small = os::internal_to_unicode(lower);
    const bool capital = lower != c;
    // The digraph ch (any case) is one letter after h.
    if (small == u'c' && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (lang::is_letter(next) && os::internal_to_unicode(lang::fold_lower(next)) == u'h') {
        primary.push_back(static_cast<char>(letter_weight(u'#')));
        secondary.push_back(static_cast<char>(kLevelEnd + 1));
        tertiary.push_back(static_cast<char>(kLevelEnd + 1 + (capital ? 1 : 0)));
        ++i;
        continue;
      }
    }
    const char16_t base = letter_of_its_own(small) ? small : os::internal_to_unicode(lang::fold_base_lower(c));
    primary.push_back(static_cast<char>(letter_weight(base)));
    secondary.push_back(static_cast<char>(kLevelEnd + 1 + (letter_of_its_own(small) ? 0 : accent_of(small))));
    tertiary.push_back(static_cast<char>(kLevelEnd + 1 + (capital ? 1 : 0)));
  }
  return primary + static_cast<char>(kLevelEnd) + secondary + static_cast<char>(kLevelEnd) + tertiary;
}

int compare_czech(std::string_view a, std::string_view b) {
  const std::string fa = czech_comparison_form(a), fb = czech_comparison_form(b);
  return fa < fb ? -1 : fa > fb ? 1 : 0;
}

}  // namespace telun::data
