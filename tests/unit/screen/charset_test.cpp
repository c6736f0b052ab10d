// Conversion between code pages, letter classes and text lengths.
#include <gtest/gtest.h>

#include "screen/charset.h"

namespace telun::screen {
namespace {

class Charset : public ::testing::Test {
 protected:
  void SetUp() override { set_code_page(0); }
  void TearDown() override { set_code_page(0); }
};

struct Conversion {
  unsigned char c;
  int from, to;
  unsigned char want;
};

TEST_F(Charset, ConvertsByTheRule) {
  const Conversion cases[] = {
      {0xC1, 0, 5, 0xE1},   // á to CP1250
      {0xE1, 5, 0, 0xC1},   // and back
      {0xC1, 0, 1, 0xA0},   // á in Kamenický
      {0xC1, 0, 2, 0xA0},   // á in CP852
      {0xC1, 0, 3, 0xE1},   // á in ISO 8859-2
      {0xC1, 0, 4, 'a'},    // ASCII without diacritics
      {0xC1, 0, 7, 0x61},   // C3 A1 folded: A1 - 40
      {0xC3, 0, 7, 0x8D},   // č is C4 8D
      {0xD3, 0, 7, 0xE1},   // š is C5 A1: A1 + 40
      {0x61, 7, 0, 0xC1},   // below 0x7F still converted from code page 7
      {0xA8, 0, 1, 0xD6},   // the four fixed pairs
      {0xA9, 0, 1, 0xD3},
      {0xAA, 0, 1, 0xD2},
      {0xAB, 0, 1, 0xD0},
      {0xD6, 1, 0, 0xA8},
      {0xD0, 1, 0, 0xAB},
      {0x84, 5, 0, '"'},    // typographic quotes from CP1250
      {0x93, 5, 0, '"'},
      {0xA0, 5, 0, ' '},    // no-break space
      {0x41, 0, 5, 0x41},   // ASCII unchanged
      {0x00, 0, 5, 0x00},
      {0xC1, 0, 0, 0xC1},   // same page
      {0xC1, -1, 5, 0xC1},  // negative page
      {0xC1, 6, 1, 0xA0},   // 6 as a source is the internal page
      {0xC1, 0, 6, 0xA0},   // 6 as a target is page 1
      {0xB7, 0, 1, 0xC4},   // ─ single line
      {0xF8, 0, 1, 0xCD},   // ═ double line
      {0x9A, 0, 5, 0x9A},   // unassigned byte: unchanged
      {0xFE, 3, 0, 0xFE},   // not in the ISO row: unchanged
      {0xE8, 8, 0, 0xC3},   // keyboard bytes convert as CP1250 (č)
  };
  for (const auto& t : cases)
    EXPECT_EQ(convert_char(t.c, t.from, t.to), t.want) << std::hex << int(t.c) << " " << t.from << "->" << t.to;
}

struct ClassOp {
  unsigned char c;
  int op;
  unsigned char want;
};

TEST_F(Charset, LetterClassOperations) {
  const ClassOp cases[] = {
      {0xC1, kOpUpper, 0xE1},        // á -> Á
      {0xC1, kOpRemoveAccent, 'a'},  // á -> a
      {0xE1, kOpLower, 0xC1},
      {0xE1, kOpSwapCase, 0xC1},
      {'a', kOpUpper, 'A'},
      {'q', kOpUpper, 'Q'},          // symbol groups: ASCII rule
      {'w', kOpUpper, 'W'},
      {'A', kOpLower, 'a'},
      {'1', kOpUpper, '1'},
      {'e', kOpFirstAccent, 0xD7},   // é
      {0xC5, kOpFirstAccent, 0xD7},  // ě -> é
      {'e', kOpSecondAccent, 0xC5},  // ě
      {'u', kOpSecondAccent, 0xCA},  // ů
      {0x80, kOpRemoveAccent, 0x80}, // € stays
      {0x85, kOpRemoveAccent, 0x85},
      {0xB7, kOpUpper, 0xB7},        // line characters have no case
      {0xB7, kOpFirstAccent, 0xB7},
  };
  for (const auto& t : cases) EXPECT_EQ(convert_char(t.c, 0, t.op), t.want) << std::hex << int(t.c) << " op " << std::dec << t.op;
  EXPECT_EQ(char_class(0xC1), kClassAccented | kClassLower);
  EXPECT_EQ(char_class(0xE1), kClassAccented | kClassUpper);
  EXPECT_EQ(char_class(0xB7), kClassLine);
  EXPECT_EQ(char_class('A'), kClassBase | kClassUpper);
}

// Every byte through every code page and back, wherever the page holds the character on
// a place of its own.
TEST_F(Charset, EveryByteRoundTripsThroughEveryCodePage) {
  for (int page : {1, 2, 3, 4, 5, 7}) {
    for (int c = 1; c < 256; ++c) {
      const unsigned char there = convert_char(static_cast<unsigned char>(c), 0, page);
      const unsigned char back = convert_char(there, page, 0);
      if (c >= 0xA8 && c <= 0xAB && page == 1) continue;  // fixed pairs, tested above
      if (c < 0x7F) {
        if (page != 7) {
          EXPECT_EQ(there, c);
        }
        continue;
      }
      if (conversion_row(page, static_cast<unsigned char>(c)) == 0) {
        EXPECT_EQ(there, c) << "page " << page << " byte " << std::hex << c;
        continue;
      }
      // The way back finds the first internal byte with that image.
      int first = -1;
      for (int i = 0x80; i < 0x100 && first < 0; ++i)
        if (conversion_row(page, static_cast<unsigned char>(i)) == there) first = i;
      if (there >= 0x80 || page == 7) {
        EXPECT_EQ(back, first) << "page " << page << " byte " << std::hex << c;
      }
    }
  }
  // The Czech and Slovak letters survive every page that gives them places of their own
  // (in code page 7 some share their byte with line characters).
  for (int page : {1, 2, 3, 5})
    for (int c = 0xC1; c <= 0xFA; ++c)
      if (char_class(static_cast<unsigned char>(c)) & (kClassUpper | kClassLower)) {
        EXPECT_EQ(convert_char(convert_char(static_cast<unsigned char>(c), 0, page), page, 0), c)
            << "page " << page << " letter " << std::hex << c;
      }
}

TEST_F(Charset, ConversionOffReturnsEveryByte) {
  set_code_page(kVariantConversionOff);
  EXPECT_EQ(internal_code_page(), 1);
  for (int c = 0; c < 256; ++c)
    for (int to : {0, 1, 5, 7, kOpUpper}) EXPECT_EQ(convert_char(static_cast<unsigned char>(c), 0, to), c);
}

TEST_F(Charset, KeyboardVariantsRemapEighteenLetters) {
  set_code_page(kVariantPolish);
  EXPECT_EQ(convert_char(0xB9, kCodePageKeyboard, 0), 0xC1);  // ą -> á
  EXPECT_EQ(convert_char(0x9C, kCodePageKeyboard, 0), 0xD3);  // ś -> š
  EXPECT_EQ(convert_char(0xE1, kCodePageKeyboard, 0), 0xC1);  // á as CP1250
  set_code_page(kVariantFrench);
  EXPECT_EQ(convert_char(0xE8, kCodePageKeyboard, 0), 0xD7);  // è -> é (not č)
  EXPECT_EQ(convert_char(0xE8, kCodePageKeyboard, 5), 0xE9);
  set_code_page(0);
  EXPECT_EQ(convert_char(0xE8, kCodePageKeyboard, 0), 0xC3);  // č
}

TEST_F(Charset, OtherInternalCodePage) {
  set_code_page(5);
  EXPECT_EQ(internal_code_page(), 5);
  EXPECT_EQ(convert_char(0xE1, 5, 0), 0xC1);
  EXPECT_EQ(convert_char(0xE1, 6, 0), 0xC1);
  EXPECT_EQ(convert_char(0xE1, 5, kOpUpper), 0xC1);  // Á in CP1250
  EXPECT_EQ(convert_char(0xE1, 5, kOpRemoveAccent), 'a');
}

TEST_F(Charset, ConvertTextStepsOverEscapes) {
  unsigned char text[] = {0xC1, 0x01, 0xC1, 0x00, 0x02, 0xFD, 0xC1, 0x01, 0xA0, 0xE1};
  unsigned char back[] = {0xC1, 0x01, 0xC1, 0x00, 0x02, 0xFD, 0xC1, 0x01, ' ', 0xC1};
  convert_text(text, 1, 0, 5);
  EXPECT_EQ(text[0], 0xE1);
  text[0] = 0xC1;
  convert_text(text + 8, 2, 5, 0);
  convert_text(text, 8, 0, 0);
  EXPECT_EQ(std::vector<unsigned char>(text, text + 10), std::vector<unsigned char>(back, back + 10));
  unsigned char mixed[] = {0xC1, 0x01, 0xC1, 0x00, 0x02, 0xFD, 0xC1, 0x01, 0xC1};
  convert_text(mixed, sizeof mixed, 0, 5);
  EXPECT_EQ(mixed[0], 0xE1);
  EXPECT_EQ(mixed[2], 0xC1);  // attribute bytes kept
  EXPECT_EQ(mixed[5], 0xFD);  // wide escape kept
  EXPECT_EQ(mixed[6], 0xC1);
  EXPECT_EQ(mixed[8], 0xE1);
}

TEST_F(Charset, TextLengthStepsOverEscapes) {
  const unsigned char text[] = {0x01, 0x1F, 0x00, 'A', 0x02, 0xFD, 0x05, 0x01, 'B', 0x13, 0x00, 'X'};
  const TextLength n = text_length(text);
  EXPECT_EQ(n.bytes, 10u);
  EXPECT_EQ(n.no_cell, 4u);
  EXPECT_EQ(n.attribute_bytes, 3u);
  EXPECT_EQ(n.cells(), 3u);  // A, the wide character, B
}

}  // namespace
}  // namespace telun::screen
