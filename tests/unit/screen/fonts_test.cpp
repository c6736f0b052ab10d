// Font files, the font definition file, Windows faces and their fallbacks and messages.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "screen/builtin_fonts.h"
#include "screen/kamenicky.h"
#include "screen/screen_dump.h"
#include "screen_fixture.h"

namespace telun::screen {
namespace {

// Takes fonts from their files and definitions through to cell sizes, glyph advances and error
// boxes. Each test gets its own directory as the font search path and writes there the files it
// needs, so a missing or damaged font is simply one left out or written short. Definitions fill
// the shared font table, select_font picks an entry from it, and messages are collected in the
// host's boxes for comparison.
class FontsTest : public ScreenTest {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "fonts_test_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir_);
    ScreenTest::SetUp();
    settings().font_dirs = {dir_};
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& name, const std::string& data) { std::ofstream(dir_ + "/" + name, std::ios::binary) << data; }
  std::string dir_;
};

TEST_F(FontsTest, BuildMadeFontsOfTheExactSize) {
  struct Want {
    const char* name;
    int height;
  };
  for (const Want w : {Want{"vga16.fnt", 16}, Want{"ega14.fnt", 14}, Want{"ega08.fnt", 8}}) {
    const std::string path = std::string(TELUN_BINARY_DIR) + "/res/fonts/" + w.name;
    // A font file is 256 glyphs of one byte per row, so 16 rows make 4096 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 256u * w.height) << w.name;
    const BuiltinFont* b = find_builtin_font(w.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->size, 256u * w.height);
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    // The copy built into the program must match the file byte for byte.
    EXPECT_EQ(file, std::string(reinterpret_cast<const char*>(b->data), b->size));
    // Lines join across cells: ─ fills its middle row, │ keeps one column on every row.
    const std::uint8_t* horizontal = b->data + 0xC4 * w.height;
    const std::uint8_t* vertical = b->data + 0xB3 * w.height;
    // The middle row rounds down: 7 of 16, 6 of 14, 3 of 8. FF sets all eight pixels, so the line
    // reaches both edges of the cell.
    EXPECT_EQ(horizontal[(w.height - 1) / 2], 0xFF) << w.name;
    for (int y = 0; y < w.height; ++y) EXPECT_EQ(vertical[y], vertical[0]) << w.name << " row " << y;
    // Letters of the Czech set are there: Ř (code page 1 0x9E) differs from R.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(b->data) + 0x9E * w.height, w.height),
              std::string(reinterpret_cast<const char*>(b->data) + 'R' * w.height, w.height));
  }
}

TEST_F(FontsTest, DefinitionFileFormsAndFlags) {
  // Has to be exactly 4096 bytes to pass as a 16x8 font.
  write("mine.fnt", std::string(256 * 16, '\x01'));
  read_font_definitions(
      "1 \"mine.fnt\" 16x8 s\n"
      "2=1\n"
      "3 \"mine.fnt\" 16x8x9 pt\n"
      "4* \"vga16.fnt\" 16x8 i\n"
      "zzz not a font line\n"
      "95 \"mine.fnt\" 16x8\n");
  const FontTable& t = font_table();
  EXPECT_EQ(t.fonts[1].flags, kFontDoubleWidth);
  // The form "2=1" shares the bitmap of font 1 instead of loading it again, hence the comparison
  // of pointers.
  EXPECT_EQ(t.fonts[2].bitmap, t.fonts[1].bitmap);
  EXPECT_EQ(t.fonts[3].flags, kFontUnderline | kFontBold);
  // Widths are kept in tenths of a pixel: the 9 in 16x8x9 becomes 90.
  EXPECT_EQ(t.fonts[3].wide10, 90);
  // The asterisk after the number marks the default font.
  EXPECT_EQ(t.default_font, 4);
  // The unreadable line and number 95 are passed over, so 4 stays the highest; the check for no
  // boxes below shows that they raise no message.
  EXPECT_EQ(t.highest, 4);
  select_font(0x0100);
  // Eight pixels, doubled, in tenths: 8 × 2 × 10 = 160.
  EXPECT_EQ(cell_metrics().width10, 160);  // double width
  select_font(0x0000);                      // font 0: the default (4), double height
  // Sixteen rows, doubled by the i flag, in tenths: 16 × 2 × 10 = 320.
  EXPECT_EQ(cell_metrics().height10, 320);
  EXPECT_EQ(cell_metrics().line_offset10, -10);
  select_font(0x3000);                      // no such font: font 0
  EXPECT_EQ(cell_metrics().height10, 320);
  EXPECT_TRUE(host_->boxes.empty());
}

TEST_F(FontsTest, MissingOrWrongSizedFilesAndFacesAreReported) {
  write("short.fnt", std::string(100, '\0'));
  read_font_definitions(
      "1 \"short.fnt\" 16x8\n"
      "2 \"absent.fnt\" 16x8\n"
      "3 t \"No Such Face At All\" 16\n"
      "4 \"vga16.fnt\" 14x8\n");  // built in, but not of that size
  const std::vector<std::string> want = {
      "Fatální chyba|Neúspěch při instalaci fontů\nNenalezen: short.fnt",
      "Fatální chyba|Neúspěch při instalaci fontů\nNenalezen: absent.fnt",
      "Font neexistuje|Font neexistuje\nNo Such Face At All",
      "Fatální chyba|Neúspěch při instalaci fontů\nNenalezen: vga16.fnt",
  };
  // One box per bad line, in the order of the lines, as title and text split by a bar. One failure
  // does not stop the reading of the next line, and a missing face has a message of its own.
  EXPECT_EQ(host_->boxes, want);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(font_table().fonts[n].kind, Font::Kind::none);
  select_font(0x0100);
  // Selecting an entry that failed to load falls back to entry 0; addresses are compared, so it
  // must be that very entry.
  EXPECT_EQ(&current_font(), &font_table().fonts[0]);
}

TEST_F(FontsTest, WrongSizedCellFontEndsTheRun) {
  // One byte short of 4096. The file in the font directory is taken before the built-in font of
  // the same name, so its wrong size counts.
  write("vga16.fnt", std::string(4095, '\0'));
  int code = 0;
  // The end of the run reaches the test as a thrown int that carries the exit code.
  try {
    setup_fonts(16, false);
  } catch (int c) {
    code = c;
  }
  EXPECT_EQ(code, 1);
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0], "Fatální chyba|Neúspěch při instalaci fontů\nNenalezen: vga16.fnt");
}

TEST_F(FontsTest, MissingDefinitionFileWithWindowFontsFallsBackToCourier) {
  // No definition file has been written yet, so font 1 has to come from the fallback.
  setup_fonts(16, true);
  EXPECT_EQ(font_table().fonts[0].name, "vga16.fnt");
  EXPECT_EQ(font_table().fonts[1].kind, Font::Kind::windows);
  EXPECT_EQ(font_table().fonts[1].name, "Courier New");
  write("font5w", "1 \"vga16.fnt\" 16x8\n");
  // Setting up again with the file in place replaces the fallback entry with the bitmap font it
  // defines.
  setup_fonts(16, true);
  EXPECT_EQ(font_table().fonts[1].kind, Font::Kind::bitmap);
}

TEST_F(FontsTest, WindowFacesFollowTheAdvanceRules) {
  read_font_definitions("1 t \"Courier New\" 20\n2 t \"Arial\" 20/0/11\n3 t \"Courier New\" 20 e\n");
  ASSERT_EQ(font_table().fonts[1].kind, Font::Kind::windows);
  ASSERT_EQ(font_table().fonts[2].kind, Font::Kind::windows);
  const auto& courier = font_table().fonts[1].table->glyphs;
  const int adv = courier.at('M').advance;
  // In a fixed-pitch face the accented letter, the space and the line character must advance
  // exactly as M does, or columns would drift.
  for (char32_t c : {U'i', U'1', U' ', U'á', U'─'}) EXPECT_EQ(courier.at(c).advance, adv);
  const auto& arial = font_table().fonts[2].table->glyphs;
  // The last number of 20/0/11 sets the advance of the digits; space and hyphen get 6, about half
  // of it, while letters keep their own widths.
  for (char32_t c = '0'; c <= '9'; ++c) EXPECT_EQ(arial.at(c).advance, 11);
  EXPECT_EQ(arial.at(' ').advance, 6);
  EXPECT_EQ(arial.at('-').advance, 6);
  EXPECT_NE(arial.at('i').advance, arial.at('W').advance);
  // Line characters are drawn by rule across the whole cell, so they join.
  const Glyph& line = arial.at(U'─');
  EXPECT_EQ(line.height, font_table().fonts[2].table->cell_height);
  EXPECT_EQ(line.width, 11);
  // Drawing with a face keeps no cells but paints the canvas.
  const char32_t text[] = {'A', 'b', '1'};
  // 0x020F selects font 2 for the run, the proportional face checked above.
  EXPECT_GT(draw_run(0, 0, text, 3, 0x020F), 0);
}

}  // namespace
}  // namespace telun::screen
