// Moving, resizing and measuring windows: what they cover follows them byte for byte, their
// picture moves with them, and a move that cannot be made changes nothing.
#include "platform/os/text.h"
#include "screen/windows.h"
#include "shell/memory_blocks.h"
#include "windows_fixture.h"

namespace telun::screen {
namespace {

// Opens windows over a screen of known letters, moves, resizes or hides them, and compares
// snapshots to show that what they covered comes back. The main area is window 1, so the first
// window opened is number 2 and the next 3. Commands given no number act on the current window.
// The cases run at 4, 8 and 24 bits per pixel.
class WindowMovesTest : public WindowsTest {
 protected:
  // Returns the window's number, which the callers check. Frame 1 is the double line, 2 the single
  // line and 0 none; the flag 0x10 asks for a shadow, so callers that need exact neighbouring
  // cells pass 0.
  int open(int top, int left, int height, int width, int frame = 2, int flags = 0x10, std::string title = "") {
    OknoArgs a;
    a.top = top, a.left = left, a.height = height, a.width = width, a.frame = frame, a.flags = flags;
    a.attribute = 0x1F, a.title = os::utf8_to_internal(title);
    return cmd_okno(a);
  }
};

TEST_P(WindowMovesTest, MovingUnderAnotherWindowAndBackRestoresEverything) {
  fill_screen();
  const Snapshot before = snapshot();
  ASSERT_EQ(open(3, 5, 6, 20, 1, 0x10, "Okno"), 2);
  put(0, 0, "Ahoj");
  ASSERT_EQ(open(6, 15, 6, 20, 2, 0x10), 3);
  put(0, 0, "top");
  const Snapshot opened = snapshot();

  // Window 2 lies under window 3; it moves, window 3 stays on top where it was.
  ASSERT_TRUE(cmd_movwin(14, 40, 2));
  EXPECT_EQ(cells(14, 40, 20), "╔═══════Okno═══════╗");
  EXPECT_EQ(cells(15, 40, 6), "║Ahoj ");
  // Row 3 was filled with 'a' + 3, that is 'd'.
  EXPECT_EQ(cells(3, 5, 5), "ddddd");             // the old place shows what it covered
  EXPECT_EQ(cells(7, 15, 5), "│top ");
  // The window now spans rows 14 to 19 and columns 40 to 59, so column 60 is the first shadow cell
  // to its right.
  EXPECT_EQ(screen().cell(18, 60)->attribute, 0x07);  // the shadow came along
  EXPECT_EQ(current_window_number(), 3);

  // Putting the window back must undo the move completely, including the part that lies under
  // window 3.
  ASSERT_TRUE(cmd_putwin(2));
  EXPECT_TRUE(snapshot() == opened);
  // Window 3 is still open here and is not removed separately, yet the whole filled screen must
  // return.
  cmd_remwin(2);
  EXPECT_TRUE(snapshot() == before);
}

TEST_P(WindowMovesTest, ResizingRedrawsTheFrameAndKeepsWhatFitsOfTheInside) {
  fill_screen();
  const Snapshot before = snapshot();
  ASSERT_EQ(open(2, 2, 5, 12, 2, 0, "T"), 2);
  put(0, 0, "0123456789");
  put(2, 0, "third");
  // Column 9 is the last of the ten inside the frame. The first resize leaves only six, which
  // forces the writing position to move.
  cmd_xy(2, 9);
  struct Case {
    int height, width;
    std::vector<std::string> rows;  // from the window's top row, its outer width
  };
  // Both sizes are applied to the same window in turn. Shrinking to 4 x 8 leaves an inside of 2 x
  // 6, which loses "third" and the digits from 6 on; growing afterwards adds blanks and does not
  // bring them back.
  const Case cases[] = {
      {4, 8, {"┌──T───┐", "│012345│", "│      │", "└──────┘"}},
      {6, 16, {"┌──────T───────┐", "│012345        │", "│              │", "│              │", "│              │",
               "└──────────────┘"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(cmd_winsize(c.height, c.width));
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(cells(2 + static_cast<int>(i), 2, c.width), c.rows[i]) << c.height << "x" << c.width << " row " << i;
    // At height 4 this is row 6, where the bottom frame of the original five-line window was; it
    // must show 'g' again.
    EXPECT_EQ(cells(2 + c.height, 2, 3), std::string(3, static_cast<char>('a' + 2 + c.height)));  // uncovered again
  }
  const Window& w = current_window();
  EXPECT_EQ(w.x, w.inner.left + 6 * 8);  // the writing position was pulled into the smaller inside
  cmd_remwin(2);
  EXPECT_TRUE(snapshot() == before);
}

TEST_P(WindowMovesTest, HiddenWindowMovesAndShowsAtItsNewPlace) {
  fill_screen();
  ASSERT_EQ(open(2, 2, 4, 10), 2);
  put(0, 0, "moved");
  cmd_clswin(2);
  // Taken after hiding, so the comparison below proves that moving a hidden window draws nothing.
  const Snapshot hidden = snapshot();
  ASSERT_TRUE(cmd_movwin(10, 30, 2));
  EXPECT_TRUE(snapshot() == hidden);
  EXPECT_EQ(window(2).state, kHidden);
  cmd_opnwin(2);
  // The frame takes one cell on each side, so text at 0, 0 inside a window at 10, 30 appears at
  // 11, 31.
  EXPECT_EQ(cells(11, 31, 5), "moved");
  EXPECT_EQ(cells(3, 3, 5), "ddddd");
}

TEST_P(WindowMovesTest, MovesAreFittedToTheScreenAndRefusedForTheMainArea) {
  ASSERT_EQ(open(2, 2, 4, 10, 2, 0), 2);
  // The furthest place that still fits is row 25 - 4 = 21 and column 80 - 10 = 70.
  ASSERT_TRUE(cmd_movwin(40, 75));
  WindowGeometry g;
  ASSERT_TRUE(cmd_getwin(-1, g));
  EXPECT_EQ(g.top, 21);
  EXPECT_EQ(g.left, 70);
  EXPECT_EQ(g.height, 4);
  EXPECT_EQ(g.width, 10);
  EXPECT_FALSE(g.hidden);
  ASSERT_TRUE(cmd_getwin(1, g));
  EXPECT_EQ(g.height, 25);
  EXPECT_EQ(g.width, 80);
  EXPECT_FALSE(movable_window(1));
  EXPECT_FALSE(cmd_movwin(0, 0, 1));
  // Window 7 was never opened, so resizing and measuring it must fail too.
  EXPECT_FALSE(cmd_winsize(3, 3, 7));
  EXPECT_FALSE(cmd_getwin(7, g));
}

TEST_P(WindowMovesTest, NoMemoryBlockLeavesTheWindowWhereItWas) {
  mem::init_blocks(0);
  fill_screen();
  ASSERT_EQ(open(2, 2, 5, 10), 2);
  put(0, 0, "stay");
  const Snapshot opened = snapshot();
  std::vector<mem::BlockNumber> taken;
  // Takes blocks until new_block returns 0, so that the move and the resize find none left for
  // their save-under.
  for (mem::BlockNumber b; (b = mem::new_block(16)) != 0;) taken.push_back(b);
  EXPECT_FALSE(cmd_movwin(12, 40));
  EXPECT_FALSE(cmd_winsize(8, 30));
  EXPECT_TRUE(snapshot() == opened);
  // A snapshot holds only the picture and the cells, so the window's own geometry is checked
  // separately.
  EXPECT_EQ(window(2).outer.top, 2 * 16);
  for (mem::BlockNumber b : taken) mem::free_block(b);
  EXPECT_TRUE(cmd_movwin(12, 40));
  // Brings back the default block setup for the tests that follow.
  mem::init_blocks();
}

TEST_P(WindowMovesTest, SubWindowsLieInsideTheCurrentWindow) {
  ASSERT_EQ(open(4, 10, 8, 30, 2, 0), 2);
  OknoArgs sub;
  sub.inside_current = true, sub.frame = 0;
  sub.top = 1, sub.left = 2, sub.height = 2, sub.width = 5;
  ASSERT_EQ(cmd_okno(sub), 3);
  // The position counts from inside the parent's frame: 4 + 1 + 1 = 6 lines of 16 pixels, and 10 +
  // 1 + 2 = 13 columns of 8.
  EXPECT_EQ(window(3).outer.top, (4 + 1 + 1) * 16);
  EXPECT_EQ(window(3).outer.left, (10 + 1 + 2) * 8);
  sub.top = 5, sub.left = 20, sub.height = 9, sub.width = 40;  // cut and moved back into window 3
  ASSERT_EQ(cmd_okno(sub), 4);
  EXPECT_EQ(window(4).outer.top, window(3).outer.top);
  EXPECT_EQ(window(4).outer.width(), 5 * 8);
}

TEST_P(WindowMovesTest, TextWindowsFitTheirText) {
  struct Case {
    std::string text, title;
    int frame, top, left;
    WindowGeometry expected;
  };
  // The longest line or the title sets the width, and a frame adds two each way: "two lines" gives
  // 9 + 2 = 11. A final newline adds no line. A position of -1 centres: (80 - 9) / 2 = 35 and (25
  // - 3) / 2 = 11.
  const Case cases[] = {
      {"Hello", "", 2, 3, 4, {3, 4, 3, 7, false}},
      {"one\ntwo lines\n", "", 1, 0, 0, {0, 0, 4, 11, false}},
      {"x", "A long title", 2, 1, 1, {1, 1, 3, 14, false}},
      {"bare", "", 0, 5, 5, {5, 5, 1, 4, false}},
      {"centred", "", 2, -1, -1, {11, 35, 3, 9, false}},
  };
  for (const Case& c : cases) {
    TextWindowArgs a;
    a.top = c.top, a.left = c.left, a.frame = c.frame;
    a.text = c.text, a.title = c.title;
    const int n = cmd_winw(a);
    ASSERT_GE(n, 2) << c.text;
    WindowGeometry g;
    ASSERT_TRUE(cmd_getwin(n, g));
    EXPECT_EQ(std::vector<int>({g.top, g.left, g.height, g.width}),
              std::vector<int>({c.expected.top, c.expected.left, c.expected.height, c.expected.width}))
        << c.text;
    cmd_remwin(n);
  }
  TextWindowArgs a;
  a.top = 2, a.left = 2, a.text = "ab\ncd";
  cmd_winw(a);
  EXPECT_EQ(cells(3, 2, 4), "│ab│");
  EXPECT_EQ(cells(4, 2, 4), "│cd│");
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowMovesTest, ::testing::Values(4, 8, 24));

}  // namespace
}  // namespace telun::screen
