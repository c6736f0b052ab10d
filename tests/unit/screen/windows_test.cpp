// Windows over a filled screen: frames, shadows, the hint, and restoring byte for byte;
// line character merging. Every case runs on canvases of 4, 8 and 24 bits per pixel.
#include "platform/os/text.h"
#include "screen/commands.h"
#include "screen/kamenicky.h"
#include "screen/line_chars.h"
#include "screen/screen_dump.h"
#include "screen/windows.h"
#include "shell/memory_blocks.h"
#include "windows_fixture.h"

namespace telun::screen {
namespace {

TEST_P(WindowsTest, FramedWindowsWithShadowsRestoreWhatTheyCovered) {
  fill_screen();
  const Snapshot before = snapshot();
  OknoArgs a;
  a.top = 3, a.left = 5, a.height = 6, a.width = 20, a.attribute = 0x1F, a.frame = 1, a.flags = 0x10;
  a.title = os::utf8_to_internal("Okno");
  ASSERT_EQ(cmd_okno(a), 2);
  put(0, 0, "Ahoj");
  const Snapshot first = snapshot();
  OknoArgs b = a;
  b.top = 6, b.left = 15, b.frame = 2, b.attribute = 0x4E, b.title = os::utf8_to_internal("Druhé"), b.title_alignment = 0;
  ASSERT_EQ(cmd_okno(b), 3);

  EXPECT_EQ(cells(0, 0, 11), "aF9-odkryja");
  EXPECT_EQ(cells(3, 5, 20), "╔═══════Okno═══════╗");
  EXPECT_EQ(cells(4, 5, 21), "║Ahoj              ║e");
  EXPECT_EQ(cells(6, 15, 20), "┌Druhé─────────────┐");
  EXPECT_EQ(cells(8, 5, 11), "╚═════════│");
  EXPECT_EQ(cells(11, 15, 20), "└──────────────────┘");
  // The shadow keeps the characters and darkens them: two cells right, one line below.
  EXPECT_EQ(screen().cell(7, 35)->character, 'h');
  EXPECT_EQ(screen().cell(7, 35)->attribute, 0x07);
  EXPECT_EQ(screen().cell(12, 17)->attribute, 0x07);
  EXPECT_EQ(screen().cell(6, 35)->attribute, 0x08 + 6 * 0x10);  // first line is not shadowed

  cmd_remwin(3);
  EXPECT_TRUE(snapshot() == first);
  cmd_remwin(2);
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(current_window_number(), 1);
  cmd_remwin(1);  // the main area is never closed
  EXPECT_EQ(window_count(), 2);
}

TEST_P(WindowsTest, SaveUnderIsAMemoryBlockReleasedOnClose) {
  mem::init_blocks(1 << 20);
  fill_screen();
  const std::size_t free_before = mem::pool_free();
  OknoArgs a;
  a.top = 2, a.left = 2, a.height = 5, a.width = 10, a.flags = 0x10;
  ASSERT_EQ(cmd_okno(a), 2);
  EXPECT_GT(mem::block_used(window(2).saved.block), 0);
  EXPECT_LT(mem::pool_free(), free_before);
  cmd_clswin(2);  // hiding swaps the save-under into a block of its own
  EXPECT_GT(mem::block_used(window(2).saved.block), 0);
  cmd_opnwin(2);
  cmd_remwin(2);
  EXPECT_EQ(mem::pool_free(), free_before);
}

TEST_P(WindowsTest, NoMemoryBlockMeansNoWindowAndAnUnchangedScreen) {
  mem::init_blocks(0);  // no pool: every block is a big one, and those run out
  fill_screen();
  const Snapshot before = snapshot();
  std::vector<mem::BlockNumber> taken;
  for (mem::BlockNumber b; (b = mem::new_block(16)) != 0;) taken.push_back(b);
  OknoArgs a;
  a.top = 2, a.left = 2, a.height = 5, a.width = 10;
  EXPECT_EQ(cmd_okno(a), -1);
  EXPECT_EQ(window_count(), 2);
  EXPECT_TRUE(snapshot() == before);  // not even the hint is left behind
  for (mem::BlockNumber b : taken) mem::free_block(b);
  EXPECT_EQ(cmd_okno(a), 2);
  mem::init_blocks();
}

TEST_P(WindowsTest, HideShowAndUncover) {
  fill_screen();
  const Snapshot before = snapshot();
  OknoArgs a;
  a.top = 2, a.left = 2, a.height = 5, a.width = 10, a.frame = 2, a.attribute = 0x70, a.flags = 0x10;
  cmd_okno(a);
  a.top = 4, a.left = 6;
  cmd_okno(a);
  const Snapshot up = snapshot();
  bool waited = false;
  uncover_screen([&] {
    waited = true;
    Snapshot now = snapshot();
    // Everything but the hint is uncovered.
    EXPECT_EQ(now.text.substr(81), before.text.substr(81));
  });
  EXPECT_TRUE(waited);
  EXPECT_TRUE(snapshot() == up);
  cmd_clswin(3);
  cmd_clswin(3);  // hiding twice changes nothing
  cmd_opnwin(3);
  EXPECT_TRUE(snapshot() == up);
}

TEST_P(WindowsTest, WindowsAreFittedToTheScreen) {
  struct Case {
    int top, left, height, width, flags;
    PixelBox outer;
    bool shadow;
  };
  const Case cases[] = {
      {0, 0, 40, 100, 0x10, {0, 0, 400, 640}, false},          // cut to the screen, no room for a shadow
      {20, 70, 10, 20, 0, {240, 480, 400, 640}, false},        // moved back onto it
      {2, 2, 5, 10, 0x10, {32, 16, 112, 96}, true},
      {2, 2, 5, 10, 0x210, {16, 0, 128, 112}, true},           // 16 pixels more each way
      {18, 60, 7, 20, 0x10, {288, 480, 400, 640}, false},      // shadow would stick out
  };
  for (const Case& c : cases) {
    OknoArgs a;
    a.top = c.top, a.left = c.left, a.height = c.height, a.width = c.width, a.flags = c.flags, a.frame = 0;
    const int n = cmd_okno(a);
    const Window& w = window(n);
    EXPECT_EQ(w.outer.top, c.outer.top) << c.top << "," << c.left;
    EXPECT_EQ(w.outer.left, c.outer.left) << c.top << "," << c.left;
    EXPECT_EQ(w.outer.bottom, c.outer.bottom) << c.top << "," << c.left;
    EXPECT_EQ(w.outer.right, c.outer.right) << c.top << "," << c.left;
    EXPECT_EQ(w.shadow, c.shadow) << c.top << "," << c.left;
    cmd_remwin(n);
  }
}

TEST_P(WindowsTest, LineCharactersMerge) {
  struct Case {
    const char* under;
    const char* drawn;
    const char* shown;
  };
  const Case cases[] = {
      {"│", "─", "┼"}, {"│", "═", "╪"}, {"A", "─", "─"}, {"─", "│", "┼"}, {"┌", "┘", "┼"},
      {"║", "═", "╬"}, {"─", "║", "╫"}, {"═", "═", "═"}, {"┌", "─", "┬"}, {"▀", "▄", "█"},
      {"▌", "─", "─"},  // a block and a line do not merge
  };
  for (const Case& c : cases) {
    cmd_cls();
    put(0, 0, c.under);
    cmd_line_char(0, 0, os::utf8_to_internal(c.drawn)[0]);
    EXPECT_EQ(row_text(0), c.shown) << c.under << " + " << c.drawn;
  }
  // The mask keeps only some directions of the new character.
  cmd_cls();
  put(0, 0, "│");
  cmd_line_char(0, 0, os::utf8_to_internal("┼")[0], 0x0A);
  EXPECT_EQ(row_text(0), "┼");
  cmd_cls();
  put(0, 0, "│");
  cmd_line_char(0, 0, os::utf8_to_internal("┼")[0], 0x02);
  EXPECT_EQ(row_text(0), "├");
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowsTest, ::testing::Values(4, 8, 24));

TEST(LineChars, EveryCharacterHasItsOwnDirection) {
  for (int code = 0; code < 256; ++code) {
    const int d = line_direction(static_cast<std::uint8_t>(code));
    if (d < 0 || is_block_char(static_cast<std::uint8_t>(code))) continue;
    EXPECT_EQ(line_char_for(d), code) << std::hex << code;
  }
}

}  // namespace
}  // namespace telun::screen
