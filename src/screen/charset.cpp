// charset.cpp — builds the character tables from the code page descriptors and converts.
#include "screen/charset.h"

#include <array>

namespace telun::screen {
namespace {

// Converts characters between code pages and answers questions about letters (kind, base, case
// partner, accents). The packed words are unpacked once into one byte list per page, where the
// same position means the same character in each page. build turns those lists into tables indexed
// by the bytes of one internal page, which serves as the pivot between two other pages. A single
// table set is shared by the functions here, so set_code_page changes the result of later calls.
constexpr std::uint32_t kDescriptorWords[7][kDescriptorGroups] = {
#include "screen/code_page_descriptors.inc"
};

constexpr int kLineGroups = 15;       // groups 0..14: keypad line and block characters
constexpr int kFirstUpperGroup = 15;  // 15..28 upper case, 29..42 lower case
constexpr int kFirstLowerGroup = 29;
constexpr int kFirstSymbolGroup = 43;
// Upper and lower case lie 14 groups apart, so this offset leads from a letter to its partner:
// position 60 (group 15) becomes 116 (group 29).
constexpr int kCasePositions = 14 * 4;

struct Descriptors {
  std::uint8_t bytes[8][kDescriptorGroups * 4]{};
  Descriptors() {
    // Seven stored columns serve eight pages: pages 0 and 6 share column 0.
    const int source_column[8] = {0, 1, 2, 3, 4, 5, 0, 6};
    // Each word is unpacked from its top byte down, so a group's base comes first and its three
    // variants follow.
    for (int page = 0; page < 8; ++page)
      for (int g = 0; g < kDescriptorGroups; ++g)
        for (int v = 0; v < 4; ++v)
          bytes[page][g * 4 + v] =
              static_cast<std::uint8_t>(kDescriptorWords[source_column[page]][g] >> (24 - 8 * v));
  }
};
const Descriptors& descriptors() {
  static const Descriptors d;
  return d;
}

// Keyboard bytes remapped by the Polish (code page 1250 bytes) and French (code page 1252
// bytes) variants, each to the internal letter that looks most like it.
struct Remap {
  unsigned char key, internal;
};
// The left byte is in the keyboard's page, the right one in internal page 0, which is why
// set_code_page builds page 0 for these variants. Keys can share a letter: 0x9F and 0xBF both give
// 0xDA.
constexpr Remap kPolishKeys[18] = {
    {0xB9, 0xC1}, {0xA5, 0xE1},  // ą Ą -> á Á
    {0xE6, 0xC3}, {0xC6, 0xE3},  // ć Ć -> č Č
    {0xEA, 0xC5}, {0xCA, 0xE5},  // ę Ę -> ě Ě
    {0xB3, 0xCC}, {0xA3, 0xEC},  // ł Ł -> ľ Ľ
    {0xF1, 0xCE}, {0xD1, 0xEE},  // ń Ń -> ň Ň
    {0x9C, 0xD3}, {0x8C, 0xF3},  // ś Ś -> š Š
    {0x9F, 0xDA}, {0x8F, 0xFA},  // ź Ź -> ž Ž
    {0xBF, 0xDA}, {0xAF, 0xFA},  // ż Ż -> ž Ž
    {0xF3, 0xCF}, {0xD3, 0xEF},  // ó Ó
};
constexpr Remap kFrenchKeys[18] = {
    {0xE0, 0xC1}, {0xC0, 0xE1},  // à À -> á Á
    {0xE2, 0xD1}, {0xC2, 0xF1},  // â Â -> ä Ä
    {0xE7, 0xC3}, {0xC7, 0xE3},  // ç Ç -> č Č
    {0xE8, 0xD7}, {0xC8, 0xF7},  // è È -> é É
    {0xE9, 0xD7}, {0xC9, 0xF7},  // é É
    {0xEA, 0xC5}, {0xCA, 0xE5},  // ê Ê -> ě Ě
    {0xEB, 0xC5},                // ë -> ě
    {0xEE, 0xC9}, {0xEF, 0xC9},  // î ï -> í
    {0xF4, 0xD0},                // ô
    {0xF9, 0xCA}, {0xFB, 0xD5},  // ù -> ů, û -> ú
};

struct Tables {
  // The low five bits of klass hold the kind of character; the case flags are or-ed in beside
  // them.
  std::array<std::uint8_t, 256> klass{}, base{}, partner{};
  std::array<std::array<std::uint8_t, 3>, 256> variants{};
  // rows[k][c] is internal byte c as page k writes it; 0 means no entry.
  std::array<std::array<std::uint8_t, 256>, 8> rows{};
  std::array<std::uint8_t, 256> keyboard{};  // variant 21/22 remap of keyboard bytes (0 = none)
  int internal = 0;
  int setting = 0;
  bool off = false;
};

Tables build(int page) {
  Tables t;
  t.internal = page;
  const std::uint8_t* internal = descriptors().bytes[page];
  for (int c = 0; c < 256; ++c) {
    t.partner[c] = static_cast<std::uint8_t>(c);
    t.base[c] = static_cast<std::uint8_t>(c);
    if (c == 0) continue;
    int j = 0;
    while (j < kDescriptorGroups * 4 && internal[j] != c) ++j;
    // A byte found in no group stays its own base and partner, with no kind and no row entries.
    if (j == kDescriptorGroups * 4) continue;
    const int group = j / 4, position = j % 4;
    const bool letter = group >= kFirstUpperGroup && group < kFirstSymbolGroup;
    // Position 0 is the group's base, the others its variants: j = 62 is group 15, position 2.
    if (position == 0) {
      t.klass[c] = kClassBase;
      for (int v = 0; v < 3; ++v) t.variants[c][v] = internal[j + 1 + v];
    } else if (group < kLineGroups) {
      t.klass[c] = kClassLine;
    } else {
      t.base[c] = internal[group * 4];
      if (letter) t.klass[c] = kClassAccented;
    }
    if (letter) {
      const bool upper = group < kFirstLowerGroup;
      t.partner[c] = internal[upper ? j + kCasePositions : j - kCasePositions];
      t.klass[c] |= upper ? kClassUpper : kClassLower;
    }
    // Base positions get no row entries, so convert_char returns them unchanged when the source is
    // the internal page.
    if (position != 0)
      for (int k = 0; k < 8; ++k)
        t.rows[k][c] = k == page ? static_cast<std::uint8_t>(c) : descriptors().bytes[k][j];
  }
  // Runs after the descriptors so that plain letters pair with each other, 65 with 97; or-ing
  // keeps the kind set above.
  for (int c = 'A'; c <= 'Z'; ++c) {
    t.partner[c] = static_cast<std::uint8_t>(c + 32), t.klass[c] |= kClassUpper;
    t.partner[c + 32] = static_cast<std::uint8_t>(c), t.klass[c + 32] |= kClassLower;
  }
  return t;
}

Tables& tables() {
  static Tables t = build(0);
  return t;
}

// The four line characters whose code page 1 places no descriptor gives.
constexpr std::uint8_t kFixedInternal[4] = {0xA8, 0xA9, 0xAA, 0xAB};
// Paired by index with kFixedInternal: 0xA8 in page 0 is 0xD6 in page 1, and back.
constexpr std::uint8_t kFixedKamenicky[4] = {0xD6, 0xD3, 0xD2, 0xD0};

// Both tests are needed: the base of a line group has a kind but no case flag, and an ASCII letter
// outside the descriptors has a case flag but no kind.
bool is_letter_group_byte(const Tables& t, unsigned char c) {
  return (t.klass[c] & (kClassUpper | kClassLower)) != 0 && (t.klass[c] & 0x1F) != 0;
}

unsigned char base_of(const Tables& t, unsigned char c) {
  return (t.klass[c] & 0x1F) == kClassBase ? c : t.base[c];
}

unsigned char class_operation(const Tables& t, unsigned char c, int op) {
  switch (op) {
    case kOpFirstAccent:
    case kOpSecondAccent: {
      if (!is_letter_group_byte(t, c)) return c;
      // Goes through the base, so an accent already on c is replaced, not added to. 0 means the
      // letter lacks that form, and c stays.
      const unsigned char v = t.variants[base_of(t, c)][op - kOpFirstAccent];
      return v ? v : c;
    }
    case kOpRemoveAccent:
      return (t.klass[c] & 0x1F) == kClassAccented ? t.base[c] : c;
    case kOpSwapCase: return t.partner[c];
    case kOpLower: return (t.klass[c] & kClassUpper) ? t.partner[c] : c;
    case kOpUpper: return (t.klass[c] & kClassLower) ? t.partner[c] : c;
  }
  return c;
}

}  // namespace

const std::uint8_t* code_page_descriptor(int code_page) {
  if (code_page < 0 || code_page > 7) code_page = 0;
  return descriptors().bytes[code_page];
}

void set_code_page(int n) {
  Tables& t = tables();
  if (n >= 0 && n <= 7) {
    t = build(n == kCodePageInternalSource ? 0 : n);
  } else if (n == kVariantConversionOff) {
    // The zeroed tables make the character look-ups answer 0, while convert_char returns its input
    // because of off.
    t = Tables{};
    t.internal = kCodePageKamenicky;
    t.off = true;
  } else if (n == kVariantPolish || n == kVariantFrench) {
    t = build(0);
    for (const Remap& r : n == kVariantPolish ? kPolishKeys : kFrenchKeys) t.keyboard[r.key] = r.internal;
  } else {
    // An unknown number leaves both the tables and the setting as they were.
    return;
  }
  t.setting = n;
}

int internal_code_page() { return tables().internal; }
int code_page_setting() { return tables().setting; }

unsigned char accent_variant(unsigned char c, int form) {
  const Tables& t = tables();
  if (form < 1 || form > 3 || !is_letter_group_byte(t, c)) return 0;
  return t.variants[base_of(t, c)][form - 1];
}

unsigned char convert_char(unsigned char c, int from, int to) {
  const Tables& t = tables();
  if (c == 0 || t.off) return c;
  // Operations share the parameter with the target pages and ignore from, so they are sorted out
  // before the page numbers are looked at.
  if (to >= kOpFirstAccent && to <= kOpUpper) return class_operation(t, c, to);
  // The same constant means the current internal page as a source, but Kamenicky as a target.
  if (from == kCodePageInternalSource) from = t.internal;
  if (to == kCodePageInternalSource) to = kCodePageKamenicky;
  if (from == 0 && to == 1)
    for (int i = 0; i < 4; ++i)
      if (c == kFixedInternal[i]) return kFixedKamenicky[i];
  if (from == 1 && to == 0)
    for (int i = 0; i < 4; ++i)
      if (c == kFixedKamenicky[i]) return kFixedInternal[i];
  if (from == to || from < 0 || to < 0 || to > 7) return c;
  // Handled before the upper bound of from is tested. A remapped key is already an internal byte:
  // under the Polish setting 0xB9 gives 0xC1, which is converted again only for another target
  // page. Other keys are read as code page 1250.
  if (from == kCodePageKeyboard) {
    if (t.keyboard[c]) return to == t.internal ? t.keyboard[c] : convert_char(t.keyboard[c], t.internal, to);
    from = kCodePage1250;
    if (from == to) return c;
  }
  if (from > 7) return c;
  if (from == kCodePage1250) {
    if (c == 0x84 || c == 0x93) return '"';
    if (c == 0xA0) return ' ';
  }
  // ASCII is the same in the other pages; 0x7F and the low bytes of the folded page go on to the
  // tables.
  if (c < 0x7F && from != kCodePageUtf8Folded) return c;
  if (from == t.internal) {
    const unsigned char r = t.rows[to][c];
    return r ? r : c;
  }
  // Looks for the internal byte that the source page writes as c, then reads that byte's form in
  // the target page. The first match wins, and without one c comes back unchanged.
  for (int i = 0x80; i < 0x100; ++i)
    if (t.rows[from][i] == c) {
      const unsigned char r = t.rows[to][i];
      return r ? r : c;
    }
  return c;
}

void convert_text(unsigned char* text, std::size_t length, int from, int to) {
  for (std::size_t i = 0; i < length; ++i) {
    // With the loop's own step, 0x01 passes over 3 bytes and 0x02 0xFD over 4: what follows the
    // code is data, which conversion would corrupt.
    if (text[i] == 0x01) {
      i += 2;
    } else if (text[i] == 0x02 && i + 1 < length && text[i + 1] == 0xFD) {
      i += 3;
    } else {
      text[i] = convert_char(text[i], from, to);
    }
  }
}

TextLength text_length(const unsigned char* text) {
  TextLength r;
  std::size_t i = 0;
  for (;;) {
    const unsigned char c = text[i];
    if (c == 0) break;
    // The bytes stepped over are not compared with 0, so a sequence must be complete before the
    // terminator.
    if (c == 0x01) {
      r.attribute_bytes += 3;
      i += 3;
      continue;
    }
    if (c == 0x02 && text[i + 1] == 0xFD) {
      // Four bytes with only three counted, so the sequence keeps one cell: one letter and one
      // such sequence give bytes = 5 and no_cell = 3.
      r.no_cell += 3;
      i += 4;
      continue;
    }
    if (c >= 0x13 && c <= 0x18) ++r.no_cell;
    ++i;
  }
  r.bytes = i;
  return r;
}

std::uint8_t char_class(unsigned char c) { return tables().klass[c]; }
unsigned char base_letter(unsigned char c) { return tables().base[c]; }
unsigned char case_partner(unsigned char c) { return tables().partner[c]; }
unsigned char variant_of(unsigned char base, int variant) {
  return variant >= 1 && variant <= 3 ? tables().variants[base][variant - 1] : 0;
}
// Gives the raw entry, so 0 has to be handled by the caller, where convert_char would fall back to
// c.
unsigned char conversion_row(int code_page, unsigned char c) {
  return code_page >= 0 && code_page <= 7 ? tables().rows[code_page][c] : 0;
}

}  // namespace telun::screen
