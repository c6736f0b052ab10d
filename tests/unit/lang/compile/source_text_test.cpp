// source_text_test.cpp — encodings, line ends, page breaks and trailing bytes of source files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/compile/source_text.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

// SourceText takes the raw bytes of a source and hands out its lines through next_line. lines_of
// collects them for one byte string, and internal converts a UTF-8 literal to the encoding in
// which decoded lines are expected. A position taken between two reads can later be passed to seek
// to read again from there.
std::vector<std::string> lines_of(const std::string& bytes) {
  SourceText text(bytes);
  std::vector<std::string> lines;
  std::string line;
  while (text.next_line(line)) lines.push_back(line);
  return lines;
}

std::string internal(const char* utf8) { return os::utf8_to_internal(utf8); }

TEST(SourceText, EncodingsAndLineEnds) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    V lines;
  };
  // The code is stored low byte first, 0A and then 01, so a plain search for LF would cut the line
  // inside the escape.
  const std::string wide_with_lf = std::string("a\x02\xFD\x0A\x01z", 6);  // code 0x010A holds an LF byte
  // Byte strings with NULs in them need an explicit length, since a literal alone would end at the
  // first NUL.
  const Case cases[] = {
      {"plain LF", "a\nb\n", {"a", "b"}},
      {"CR dropped", "a\r\nb", {"a", "b"}},
      {"empty lines kept", "\n\nx\n", {"", "", "x"}},
      {"page break forms its own line", "a\fb\n", {"a", "\f", "b"}},
      {"page break line takes its line end", "a\n\f\r\nb\n", {"a", "\f", "b"}},
      {"trailing Ctrl-Z", "a\nb\x1A", {"a", "b"}},
      {"trailing NUL", std::string("a\n\0", 3), {"a"}},
      {"only one trailing byte goes", "a\x1A\x1A", {"a\x1A"}},
      {"UTF-8 with BOM", "\xEF\xBB\xBF\xC5\x99" "ad\n", {internal("řad")}},
      {"UTF-16 LE", std::string("\xFF\xFE" "a\0\x59\x01\n\0b\0", 10), {internal("ař"), "b"}},
      {"UTF-16 BE", std::string("\xFE\xFF\0a\0\r\0\n\x01\x59", 10), {"a", internal("ř")}},
      {"UTF-16 closing Ctrl-Z unit", std::string("\xFF\xFE" "a\0\x1A\0", 6), {"a"}},
      {"wide escape kept whole", wide_with_lf + "\n", {wide_with_lf}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.name;
}

TEST(SourceText, PositionsSeekBackToALine) {
  const std::string bytes = "one\ntwo\nthree\n";
  SourceText text(bytes);
  std::string line;
  ASSERT_TRUE(text.next_line(line));
  // Taken after one line, this marks the start of "two"; the seek must then go back over two
  // lines.
  const std::size_t second = text.position();
  ASSERT_TRUE(text.next_line(line));
  ASSERT_TRUE(text.next_line(line));
  text.seek(second);
  ASSERT_TRUE(text.next_line(line));
  EXPECT_EQ(line, "two");
}

}  // namespace
}  // namespace telun::lang
