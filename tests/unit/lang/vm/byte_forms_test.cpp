// byte_forms_test.cpp — how .bshow and its variants render bytes, and the word splitting
// of .parse.
#include <gtest/gtest.h>

#include "lib/binary_files.h"
#include "lib/text_commands.h"

namespace telun::lang {
namespace {

// Compares rendered bytes and split words with exact expected texts. The two functions tested are
// independent of each other, and the tests need no interpreter or variable area.
TEST(ByteForms, EachFormRendersControlAndHighBytes) {
  // The length is given because the zero byte would otherwise end the text after "A".
  const std::string bytes("A\x00\x1F\x7F\xFF", 5);
  struct Case { ByteForm form; std::string expected; };
  const Case cases[] = {
      {ByteForm::text, "A...\xFF"},
      {ByteForm::hex, "41 00 1F 7F FF"},
      {ByteForm::decimal, "65 0 31 127 255"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_bytes(bytes, c.form), c.expected);
}

TEST(ByteForms, DumpPadsTheLastRowAndCountsFromTheOffset) {
  const std::string bytes = "0123456789abcdefXY";
  // 18 bytes make a full row and one of 2; the 14 absent bytes are filled with 3 blanks each to
  // keep the text column aligned.
  EXPECT_EQ(format_bytes(bytes, ByteForm::dump, 0x20),
            "00000020  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  0123456789abcdef\n"
            "00000030  58 59" + std::string(14 * 3, ' ') + "  XY");
  EXPECT_EQ(format_bytes("", ByteForm::dump), "");
}

TEST(ParseWord, SeparatorRunsAreSkippedOnBothSides) {
  struct Case { std::string line, separators, word, rest; };
  const Case cases[] = {
      {"  one  two", " ", "one", "two"},
      {"a;;b;", ";", "a", "b;"},
      {"   ", " ", "", ""},
      {"last", " ", "last", ""},
  };
  for (const Case& c : cases) {
    std::string word;
    // The result is where the rest starts: in "  one  two" it is 7, past both blanks after the
    // word.
    const std::size_t rest = parse_word(c.line, c.separators, word);
    EXPECT_EQ(word, c.word) << c.line;
    EXPECT_EQ(c.line.substr(rest), c.rest) << c.line;
  }
}

}  // namespace
}  // namespace telun::lang
