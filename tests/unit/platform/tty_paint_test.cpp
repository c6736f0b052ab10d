// The terminal's colour modes, and frames painted as the changes between them.
#include <gtest/gtest.h>

#include "platform/tty/tty_colors.h"
#include "platform/tty/tty_frame.h"

using namespace telun::platform;

namespace {

// Checks which colours a terminal is given and which bytes bring its picture up to date. A screen
// goes through frame_of, which cuts it to the terminal's size, and paint_changes then compares
// that frame with the one already shown. It returns the bytes for the difference and stores the
// new frame as shown, so the same TtyFrame must be passed from call to call.
TEST(TtyColors, ModeFromTheEnvironment) {
  struct Case {
    const char *term, *colorterm;
    TtyColorMode mode;
  } cases[] = {
      {"xterm-256color", "truecolor", TtyColorMode::true_color},
      {"screen", "24bit", TtyColorMode::true_color},
      {"xterm-direct", nullptr, TtyColorMode::true_color},
      {"xterm-256color", nullptr, TtyColorMode::palette256},
      {"tmux-256color", "", TtyColorMode::palette256},
      {"xterm", nullptr, TtyColorMode::basic16},
      {"linux", "yes", TtyColorMode::basic16},
      {nullptr, nullptr, TtyColorMode::basic16},
  };
  // Streaming a null char pointer is undefined, so an unset variable is printed as a dash.
  for (const Case& c : cases)
    EXPECT_EQ(color_mode_from(c.term, c.colorterm), c.mode) << (c.term ? c.term : "-") << " " << (c.colorterm ? c.colorterm : "-");
}

// The screen's own sixteen colours land on the basic colour of the same name, and on the
// palette entry nearest to them.
TEST(TtyColors, ScreenColoursInEveryMode) {
  // Worked for 0000B4: blue 180 is nearest to cube level 175, the fourth step, so the palette
  // entry is 16 + 3 = 19. Basic colours 0 to 7 become codes 30 and 40 onwards, 8 to 15 become 90
  // and 100 onwards, so 12 gives 94 and 104.
  struct Case {
    std::uint32_t rgb;
    int basic, palette;
    const char* sequence16;
  } cases[] = {
      {0x000000, 0, 16, "\x1b[30;40m"},  {0x0000B4, 4, 19, "\x1b[34;44m"},  {0x00B400, 2, 34, "\x1b[32;42m"},
      {0xB40000, 1, 124, "\x1b[31;41m"}, {0xB4B400, 3, 142, "\x1b[33;43m"}, {0x787878, 8, 243, "\x1b[90;100m"},
      {0xDCDCDC, 7, 253, "\x1b[37;47m"}, {0x0000FF, 12, 21, "\x1b[94;104m"}, {0xFFFF00, 11, 226, "\x1b[93;103m"},
      {0xFFFFFF, 15, 231, "\x1b[97;107m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_basic_color(c.rgb), c.basic) << std::hex << c.rgb;
    EXPECT_EQ(nearest_palette_color(c.rgb), c.palette) << std::hex << c.rgb;
    // The same colour serves as text and background, which checks both halves of the sequence at
    // once.
    EXPECT_EQ(color_sequence(c.rgb, c.rgb, TtyColorMode::basic16), c.sequence16) << std::hex << c.rgb;
  }
  EXPECT_EQ(color_sequence(0x0000B4, 0xC0C0C0, TtyColorMode::true_color), "\x1b[38;2;0;0;180;48;2;192;192;192m");
  EXPECT_EQ(color_sequence(0xFF0000, 0x000000, TtyColorMode::palette256), "\x1b[38;5;196;48;5;16m");
}

// Builds a screen with the same character in each cell, light grey on black, so that a changed
// cell stands out.
TtyScreen screen_of(int columns, int rows, char32_t fill) {
  TtyScreen s;
  s.columns = columns, s.rows = rows;
  s.cells.assign(static_cast<std::size_t>(columns) * rows, TtyCell{fill, 0xC0C0C0, 0});
  return s;
}

TEST(TtyFrame, OnlyChangedCellsArePaintedAndANewSizeRepaintsAll) {
  TtyScreen s = screen_of(10, 3, 'a');
  TtyFrame shown;
  // Nothing has been shown yet, so all 10 × 3 cells are painted.
  const std::string first = paint_changes(shown, frame_of(s, 80, 25), TtyColorMode::true_color);
  EXPECT_EQ(std::count(first.begin(), first.end(), 'a'), 30);
  EXPECT_EQ(paint_changes(shown, frame_of(s, 80, 25), TtyColorMode::true_color), "");
  // Cells lie row after row: row 1, column 4 is index 14.
  s.cells[1 * 10 + 4].ch = U'ž';
  s.cells[1 * 10 + 5].ch = 'x';
  // The two changed cells are neighbours with the same colours, so one move and one colour
  // sequence serve both.
  EXPECT_EQ(paint_changes(shown, frame_of(s, 80, 25), TtyColorMode::true_color),
            move_to(1, 4) + "\x1b[38;2;192;192;192;48;2;0;0;0m" + "žx");
  // A terminal smaller than the screen shows its top left part.
  const std::string clipped = paint_changes(shown, frame_of(s, 5, 2), TtyColorMode::true_color);
  EXPECT_EQ(shown.columns, 5);
  EXPECT_EQ(shown.rows, 2);
  // The 5 × 2 part has ten cells, one of them now ž at row 1, column 4. The x in column 5 is cut
  // off, which leaves nine.
  EXPECT_EQ(std::count(clipped.begin(), clipped.end(), 'a'), 9);
}

TEST(TtyFrame, BoxIsCentredAndCutToTheFrame) {
  TtyFrame frame = frame_of(screen_of(20, 9, '.'), 80, 25);
  draw_box(frame, {"Ok", "Čau"});
  // 4 rows (blank, two lines, blank) by 7 columns (two cells, three letters, two cells), centred.
  const int top = (9 - 4) / 2, left = (20 - 7) / 2;
  // With top 2 and left 6, the first letter lies one blank row and two blank columns inside the
  // box, at row 3, column 8.
  EXPECT_EQ(frame.at(top + 1, left + 2).ch, U'O');
  EXPECT_EQ(frame.at(top + 2, left + 2).ch, U'Č');
  EXPECT_EQ(frame.at(top, left).bg, 0xC0C0C0u);
  EXPECT_EQ(frame.at(top - 1, left).ch, U'.');
  EXPECT_EQ(frame.at(top + 3, left + 6).ch, U' ');
  // Columns 6 to 12 belong to the box, so column 13 must still show the screen beneath.
  EXPECT_EQ(frame.at(top + 3, left + 7).ch, U'.');
  TtyFrame narrow = frame_of(screen_of(4, 2, '.'), 80, 25);
  // The box has to be clipped on each side instead of writing outside the 4 × 2 cells; its
  // background then covers the whole frame.
  draw_box(narrow, {"a long caption", "", "text"});  // wider and higher than the frame
  for (const TtyCell& cell : narrow.cells) EXPECT_EQ(cell.bg, 0xC0C0C0u);
}

}  // namespace
