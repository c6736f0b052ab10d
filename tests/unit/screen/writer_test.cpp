// The text writer: control codes, cells and colours, wrapping, scrolling, cut and mask.
#include "platform/os/text.h"
#include "shell/config.h"
#include "screen/commands.h"
#include "screen/screen_dump.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "screen_fixture.h"

namespace telun::screen {
namespace {

// Feeds raw bytes, control codes included, to the text writer and checks the resulting cells,
// pixels and caret. Unlike put, write_bytes converts nothing, so escapes reach the writer as they
// stand. It takes the attribute from the current window, so a window must be opened before the
// text meant for it. The fixture sets up a new screen and default colours for each test.
void write_bytes(const std::string& bytes, int row = 0, int col = 0) {
  write_text(row, col, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), current_window().attribute);
}

TEST_F(ScreenTest, AttributeEscapeColoursCellsAndPixels) {
  // The length is given because the attribute's high byte is zero and would end a C string. The
  // escape is 1 followed by the attribute, low byte first: 1F 00 is 0x001F.
  write_bytes(std::string("\x01\x1F\x00" "AB", 5));
  for (int col : {0, 1}) {
    EXPECT_EQ(screen().cell(0, col)->character, col == 0 ? 'A' : 'B');
    EXPECT_EQ(screen().cell(0, col)->attribute, 0x001F);
  }
  // Blue behind, white glyph bits inside the cell of 'A'.
  bool white = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const Rgb p = screen().canvas.rgb_at(x, y);
      EXPECT_TRUE(p == (Rgb{0, 0, 0xB4}) || p == (Rgb{0xFF, 0xFF, 0xFF}));
      white |= p == Rgb{0xFF, 0xFF, 0xFF};
    }
  // Without this a cell of plain background would pass the loop.
  EXPECT_TRUE(white);
  EXPECT_EQ(row_text(0), "AB");
}

TEST_F(ScreenTest, LineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  };
  // CR LF counts as one line end, but two equal codes count as two. The form feed literal is split
  // because B would otherwise be read as a hex digit of the escape.
  const Case cases[] = {
      {"A\r\nB", {"A", "B", ""}},
      {"A\n\nB", {"A", "", "B"}},
      {"A\r\rB", {"A", "", "B"}},
      {"A\x0C" "B", {"A", "B", ""}},
  };
  for (const Case& c : cases) {
    cmd_cls();
    write_bytes(c.text);
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row_text(static_cast<int>(r)), c.rows[r]) << c.text;
  }
}

TEST_F(ScreenTest, TextIsCutAt2048Characters) {
  ScreenSetup setup;
  setup.width = 1024, setup.height = 768;  // 128 × 48 cells: room for more than 2048
  init_screen(setup);
  write_bytes(std::string(3000, 'x'));
  int written = 0;
  for (int r = 0; r < screen().rows; ++r)
    for (int c = 0; c < screen().columns; ++c) written += screen().cell(r, c)->character == 'x';
  EXPECT_EQ(written, 2048);
}

TEST_F(ScreenTest, WindowWrapsAndScrolls) {
  OknoArgs a;
  a.top = 2, a.left = 2, a.height = 3, a.width = 5, a.frame = 0, a.attribute = 0x07;
  cmd_okno(a);
  // Ten characters fill two lines of five exactly, leaving the writing position at the right edge.
  write_bytes("abcdefghij");
  EXPECT_EQ(row_text(2).substr(2), "abcde");
  EXPECT_EQ(row_text(3).substr(2), "fghij");
  // Row and column -1 continue at the writing position. The newline after a full line must give
  // one line end, not an extra blank line.
  write_bytes("\nklm\nnop", -1, -1);
  // Four lines in three: the first scrolled away.
  EXPECT_EQ(row_text(2).substr(2), "fghij");
  EXPECT_EQ(row_text(3).substr(2), "klm");
  EXPECT_EQ(row_text(4).substr(2), "nop");
  // Row 5 lies just below the window and must stay untouched by the scrolling.
  EXPECT_EQ(row_text(5), "");
}

TEST_F(ScreenTest, RecordFormModeMovesInsteadOfScrolling) {
  OknoArgs a;
  a.top = 0, a.left = 0, a.height = 2, a.width = 10, a.frame = 0;
  cmd_okno(a);
  current_window().record_form = true;
  // In this mode code 8 moves one cell to the right, so two of them leave two blanks between a and
  // b. The second newline finds no line below, and d replaces c.
  write_bytes("a\x08\x08" "b\nc\nd");
  EXPECT_EQ(row_text(0), "a  b");
  EXPECT_EQ(row_text(1), "d");  // no scrolling: the last line is written over
}

TEST_F(ScreenTest, MaskCharacterHidesAllButBlanks) {
  // A negative value puts the mask in force, and its absolute value is the character shown.
  screen().mask_char = -'*';
  write_bytes("ab c");
  screen().mask_char = '*';  // positive: not in force
  write_bytes("de", 1, 0);
  EXPECT_EQ(row_text(0), "** *");
  EXPECT_EQ(row_text(1), "de");
}

TEST_F(ScreenTest, WideEscapesAndUnicodeRuns) {
  // FD introduces one 16-bit character, low byte first: 0D 01 is U+010D. FE starts a run of such
  // characters, which 02 FF ends, after which single bytes count again.
  const std::string text = std::string("\x02\xFD\x0D\x01", 4)       // č as a wide escape
                           + std::string("\x02\xFE" "A\x00\x42\x01\x02\xFF", 8)  // A, ł, end
                           + std::string("\x02\xFD\x00\x4E!", 5);  // a CJK character, then !
  write_bytes(text);
  EXPECT_EQ(row_text(0), "čAl\u263B!");  // ł becomes its base letter; what has none, code 2
}

TEST_F(ScreenTest, PagingPauseStopsOnEsc) {
  OknoArgs a;
  a.top = 0, a.left = 0, a.height = 2, a.width = 10, a.frame = 0;
  cmd_okno(a);
  current_window().paging = true;
  int pauses = 0;
  set_paging_pause([&] { return ++pauses == 1 ? 13 : 27; });
  write_bytes("1\n2\n3\n4\n5\n6");
  // The callback refers to the local counter, so it must be removed before the test returns.
  set_paging_pause(nullptr);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(row_text(0), "3");  // stopped at the second full window
  EXPECT_EQ(row_text(1), "4");
}

TEST_F(ScreenTest, CaretShapes) {
  set_cursor_shape(4);
  // Row 3 and column 5 become pixels: 5 x 8 = 40 across and 3 x 16 = 48 down.
  set_cursor(3, 5);
  EXPECT_EQ(host_->last_caret.width, 4);  // half of 8 pixels
  EXPECT_EQ(host_->last_caret.x, 40);
  EXPECT_EQ(host_->last_caret.y, 48);
  set_cursor_shape(0);
  EXPECT_EQ(host_->last_caret.width, 8);
  set_cursor_shape(32);
  EXPECT_EQ(host_->last_caret.shape, platform::CaretShape::hidden);
  begin_batch();
  set_cursor_shape(4);
  EXPECT_EQ(host_->last_caret.shape, platform::CaretShape::hidden);  // not while batched
  // The shape set during the batch reaches the host only now.
  end_batch();
  EXPECT_EQ(host_->last_caret.shape, platform::CaretShape::half_block);
}

TEST_F(ScreenTest, UserColoursAndInitFileColours) {
  shell::RunConfig config;
  // The table's components run to 63 and are stretched to 255.
  config.char_table = {{63, 0, 0}};  // colour 0 becomes bright red
  config.palette.push_back({{1, 2, 3, 200, 100, 50}, 7});
  config.color_slots.push_back({"05", 0x4E});
  colors() = colors_from_config(config);
  EXPECT_EQ(colors().table[0], (Rgb{255, 0, 0}));
  EXPECT_EQ(colors().slots[5], 0x4E);
  EXPECT_EQ(colors().user[0].extra, 7);
  // The attribute bytes 00 80 make 0x8000, which selects the first user colour. A blank shows only
  // background, so the pixel has the last three palette components.
  write_bytes(std::string("\x01\x00\x80 ", 4));
  EXPECT_EQ(screen().canvas.rgb_at(1, 1), (Rgb{200, 100, 50}));
}

TEST_F(ScreenTest, DumpTextEndsEveryRowAndDropsTrailingBlanks) {
  write_bytes("a  ");
  const std::string dump = dump_text();
  // One line end for each of the 25 rows, the empty ones included.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
  EXPECT_EQ(dump.substr(0, 2), "a\n");
}

}  // namespace
}  // namespace telun::screen
