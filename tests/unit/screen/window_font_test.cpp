// Window-font mode: the fine cell grid, free positions, 3-D frames and their save-under,
// the caret and the geometry values of the window's font.
#include <algorithm>

#include "screen/commands.h"
#include "platform/os/text.h"
#include "screen/kamenicky.h"
#include "screen/screen_dump.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "screen_fixture.h"

namespace telun::screen {
namespace {

class WindowFontTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ScreenSetup setup;
    setup.width = 640, setup.height = 400, setup.window_fonts = true;
    setup.bits_per_pixel = 24;
    init_screen(setup);  // no font definition file: Courier New is the default font
  }
  // The characters other than blanks in a row of the fine grid, in order.
  std::string letters(int row) {
    std::string out;
    for (int c = 0; c < screen().columns; ++c) {
      const char32_t cp = kamenicky_to_unicode(static_cast<std::uint8_t>(screen().cell(row, c)->character));
      if (cp != ' ' && cp != 0) os::append_utf8(out, cp);
    }
    return out;
  }
  Rgb at(int x, int y) { return screen().canvas.rgb_at(x, y); }
  static constexpr Rgb kWhite{0xFF, 0xFF, 0xFF}, kLight{0xDC, 0xDC, 0xDC}, kDark{0x78, 0x78, 0x78};
};

TEST_F(WindowFontTest, CellBufferIsTheFineGridAndWindowsCountInTheFontsCell) {
  Screen& s = screen();
  EXPECT_EQ(s.columns, 160);
  EXPECT_EQ(s.rows, 66);
  EXPECT_EQ(s.cell_w, 4);
  EXPECT_EQ(s.cell_h, 6);
  EXPECT_EQ(current_font().name, "Courier New");
  EXPECT_EQ(s.unit_h, cell_metrics().height10 / 10);
  EXPECT_EQ(window(1).line_height, s.unit_h);
  EXPECT_EQ(window(1).advance, s.unit_w);
  // Row 1, column 3 of the font's cells is a pixel position off the fine grid.
  put(1, 3, "AB");
  const int x = 3 * s.unit_w, y = s.unit_h;
  EXPECT_EQ(s.cell(y / 6, x / 4)->character, 'A');
  EXPECT_EQ(s.cell(y / 6, (x + s.unit_w) / 4)->character, 'B');
  EXPECT_EQ(letters(y / 6), "AB");
  // The caret sits at the end of the text exactly, as high as the font.
  EXPECT_EQ(host_->last_caret.x, x + 2 * s.unit_w);
  EXPECT_EQ(host_->last_caret.y, y);
  EXPECT_EQ(host_->last_caret.height, s.unit_h);
}

TEST_F(WindowFontTest, NarrowCharactersOfAProportionalFaceKeepACellEach) {
  read_font_definitions("2 t \"Arial\" 16\n");
  cmd_setfnt(2);
  put(0, 0, "illicit");
  EXPECT_EQ(letters(0), "illicit");
  // The window's lines follow its font.
  EXPECT_EQ(current_window().line_height, cell_metrics().height10 / 10);
}

TEST_F(WindowFontTest, FramesAreThreeDimensionalWithTitleBars) {
  Screen& s = screen();
  struct Case {
    const char* footer;
    int bottom_inset;
  };
  for (const Case& c : {Case{"", kBorder3d}, Case{"foot", 18}}) {
    OknoArgs a;
    a.top = 2, a.left = 3, a.height = 8, a.width = 20, a.attribute = 0x1F, a.frame = 2;
    a.title = "Title";
    a.footer = c.footer;
    ASSERT_GE(cmd_okno(a), 2);
    const Window& w = current_window();
    const PixelBox o{2 * s.unit_h, 3 * s.unit_w, 10 * s.unit_h, 23 * s.unit_w};
    EXPECT_EQ(w.outer.top, o.top);
    EXPECT_EQ(w.outer.left, o.left);
    EXPECT_EQ(w.outer.right, o.right);
    EXPECT_EQ(w.inner.top, o.top + 18) << "a 16-pixel title bar between two edges";
    EXPECT_EQ(w.inner.left, o.left + kBorder3d);
    EXPECT_EQ(w.inner.bottom, o.bottom - c.bottom_inset) << c.footer;
    EXPECT_EQ(at(o.left, o.top), kWhite);
    EXPECT_EQ(at(o.right - 1, o.bottom - 1), kDark);
    EXPECT_EQ(at(o.left + 2, o.top + 40), kLight);
    EXPECT_EQ(at(w.inner.left - 1, w.inner.top + 5), kDark);
    EXPECT_EQ(at(w.inner.left + 1, w.inner.top + 1), (Rgb{0, 0, 0xB4}));
    // The title is centred in the bar and is in the cell buffer.
    EXPECT_EQ(letters((o.top + 1) / 6), "Title");
    if (*c.footer) {
      EXPECT_EQ(letters((w.inner.bottom + 1) / 6), "foot");
    }
    // Only the bars take side texts.
    const std::vector<std::uint8_t> before = s.canvas.dib();
    cmd_side_text(FrameSide::left, "no");
    if (!*c.footer) cmd_side_text(FrameSide::bottom, "no");
    EXPECT_EQ(s.canvas.dib(), before);
    cmd_side_text(FrameSide::top, "New", 0);
    EXPECT_EQ(letters((o.top + 1) / 6), "New");
    cmd_remwin(2);
  }
}

TEST_F(WindowFontTest, WindowsWithShadowsRestoreWhatTheyCovered) {
  Screen& s = screen();
  cmd_set_attr(0x1F);
  cmd_cls();
  for (int r = 0; r < 10; ++r) put(r, 0, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM " + std::to_string(r));
  const std::vector<std::uint8_t> pixels = s.canvas.dib();
  const std::string text = dump_text();
  OknoArgs a;
  a.top = 1, a.left = 2, a.height = 5, a.width = 20, a.attribute = 0x1F, a.frame = 1, a.flags = 0x10;
  a.title = "One";
  ASSERT_EQ(cmd_okno(a), 2);
  const PixelBox o = current_window().outer;
  // Six pixels of shadow right and below: the blue behind it turns black and the white
  // letters dark grey, so what it covers stays readable.
  int black = 0, dark = 0, other = 0;
  for (int y = o.top + 6; y < o.bottom + 6; ++y)
    for (int x = o.right; x < o.right + 6; ++x) {
      const Rgb p = at(x, y);
      (p == Rgb{} ? black : p == kDark ? dark : other)++;
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(dark, 0);
  EXPECT_EQ(other, 0);
  for (int y = o.top + 6; y < o.bottom; ++y) {
    const Rgb p = at(o.right + 7, y);  // past the shadow
    EXPECT_TRUE(p == kWhite || p == (Rgb{0, 0, 0xB4})) << y;
  }
  a.top = 3, a.left = 10, a.title = "Two";
  ASSERT_EQ(cmd_okno(a), 3);
  cmd_clswin(3);
  cmd_opnwin(3);
  cmd_remwin(2);
  EXPECT_EQ(s.canvas.dib(), pixels);
  EXPECT_EQ(dump_text(), text);
}

TEST_F(WindowFontTest, ScrollingMovesTheCellsWithThePixels) {
  OknoArgs a;
  a.top = 0, a.left = 0, a.height = 3, a.width = 10, a.attribute = 0x07, a.frame = 0;
  ASSERT_EQ(cmd_okno(a), 2);
  const int line = current_window().line_height;
  put(0, 0, "one");
  put(1, 0, "two");
  put(2, 0, "three");
  put(2, 0, "\nfour");  // past the last line: everything moves up a line
  EXPECT_EQ(letters(0), "two");
  // Each text's cells land where its pixels did, though the lines are not whole cells.
  EXPECT_EQ(letters(line / 6), "three");
  EXPECT_EQ(letters(2 * line / 6), "four");
  cmd_cls();
  for (int r = 0; r < 3 * line / 6; ++r) EXPECT_EQ(letters(r), "") << r;
}

TEST_F(WindowFontTest, GeometryValuesFollowTheWindowsFont) {
  Screen& s = screen();
  read_font_definitions("3 \"vga16.fnt\" 16x8\n");
  struct Case {
    const char* code;
    long value;
  };
  const Window& w = window(1);
  for (const Case& c : {Case{"fr", s.unit_h}, Case{"fs", s.unit_w}, Case{"hr", 66}, Case{"hs", 160},
                        Case{"rh", w.inner.bottom + 6}, Case{"rd", w.inner.bottom + 3},
                        Case{"tr", w.inner.height() / s.unit_h}}) {
    long v = -1;
    ASSERT_TRUE(geometry_value('h', c.code, v)) << c.code;
    EXPECT_EQ(v, c.value) << c.code;
  }
  cmd_setfnt(3);
  long fr = 0, fs = 0;
  geometry_value('w', "fr", fr);
  geometry_value('w', "fs", fs);
  EXPECT_EQ(fr, 16);
  EXPECT_EQ(fs, 8);
  // A bitmap font is drawn where the position is, off the fine grid too.
  cmd_xy(1, 1);
  put(-1, -1, "Z");
  EXPECT_EQ(s.cell((w.inner.top + 16) / 6, 8 / 4)->character, 'Z');
  set_cursor_shape(4);
  EXPECT_EQ(host_->last_caret.width, 4);
}

}  // namespace
}  // namespace telun::screen
