// Word-wrapped output (.xywr), turning a window (.roll), pixel positions (.xyx) and the
// rectangle form of cls(, in text mode and in window-font mode.
#include "screen/commands.h"
#include "screen/windows.h"
#include "screen_fixture.h"

namespace telun::screen {
namespace {

TEST_F(ScreenTest, WrappedTextBreaksAtWordsWithinItsWidth) {
  struct Case {
    std::string text;
    std::vector<std::string> rows;  // from row 0, column 2
  };
  const Case cases[] = {
      {"aa bb cc dd", {"aa bb", "cc dd"}},
      {"one\ntwo three", {"one", "two", "three"}},
      {"a\r\nb", {"a", "b"}},
      {"abcdefghij k", {"abcde", "k"}},  // a word longer than a line is cut
      {std::string("\x01\x1F\x00" "red\x01\x07\x00" " blue", 14), {"red", "blue"}},  // escapes take no cell
  };
  for (const Case& c : cases) {
    cmd_cls();
    cmd_xywr(0, 2, 5, c.text);
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row_text(static_cast<int>(r)), "  " + c.rows[r]) << r;
    EXPECT_EQ(row_text(static_cast<int>(c.rows.size())), "");
  }
}

TEST_F(ScreenTest, RollTurnsTheWindowsLinesRound) {
  OknoArgs a;
  a.top = 2, a.left = 12, a.height = 4, a.width = 6, a.frame = 0, a.attribute = 0x07;
  ASSERT_EQ(cmd_okno(a), 2);
  for (int r = 0; r < 4; ++r) put(r, 0, std::string(1, static_cast<char>('A' + r)));
  const std::vector<std::uint8_t> start = screen().canvas.dib();
  struct Case {
    int lines;
    const char* order;
  };
  for (const Case& c : {Case{1, "BCDA"}, Case{-2, "DABC"}, Case{5, "ABCD"}, Case{4, "ABCD"}}) {
    cmd_roll(c.lines);
    std::string got;
    for (int r = 0; r < 4; ++r) got += cells(2 + r, 12, 1);
    EXPECT_EQ(got, c.order) << c.lines;
  }
  EXPECT_EQ(screen().canvas.dib(), start);  // turned full circle, pixel for pixel
}

TEST_F(ScreenTest, PixelPositionsAndClearedRectangles) {
  cmd_xyx(35, 17);  // text mode: on the cell holding that pixel
  put(-1, -1, "x");
  EXPECT_EQ(row_text(2), "  x");
  put(0, 0, "abcdefgh");
  put(1, 0, "abcdefgh");
  cmd_clear_cells(0, 2, 2, 3, 0x1F);
  EXPECT_EQ(row_text(0), "ab   fgh");
  EXPECT_EQ(row_text(1), "ab   fgh");
  EXPECT_EQ(screen().cell(1, 4)->attribute, 0x1F);
  EXPECT_EQ(screen().cell(1, 5)->attribute, current_window().attribute);
  cmd_cls_in(0x4E);
  EXPECT_EQ(row_text(0), "");
  EXPECT_EQ(current_window().attribute, 0x4E);
  EXPECT_FALSE(cmd_writeside(4, "x"));
}

}  // namespace
}  // namespace telun::screen
