// screen.h — the character screen: geometry, cell buffer, canvas and the drawing primitives.
//
// Positions given to these functions are pixels unless a name says cells; the window
// records keep tenths of a pixel as the rest of the run time does.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/canvas.h"

namespace telun::shell {
struct RunConfig;
}

namespace telun::screen {

struct Cell {
  std::uint16_t character = ' ';  // code page 1
  std::uint16_t attribute = 0;
};

inline constexpr std::size_t kGlyphStoreBytes = 131072;
inline constexpr int kScrollMaxColumns = 600;

// Text modes: 13, 15, 25 give 25, 28, 30 rows of 640 pixels; anything else is free size.
int text_mode_rows(int mode);

struct ScreenSetup {
  int width = 1024, height = 768;  // the canvas, in pixels
  int bits_per_pixel = 24;         // 4, 8 or 24
  int mode = 99;
  int cell_height = 16;            // free size: 16, 14 or 8
  bool window_fonts = false;
};

// Window-font mode: the cell buffer's fine grid is 4 × 6 pixels.
inline constexpr int kFineCellWidth = 4, kFineCellHeight = 6;

class Screen {
 public:
  // Geometry, published for the painting thread.
  std::atomic<int> columns{0}, rows{0}, row_stride{0};
  int cell_w = 8, cell_h = 16;  // pixels of a cell of the cell buffer
  // The character cell programs count rows and columns in: the cell font's in text mode,
  // the default font's in window-font mode.
  int unit_w = 8, unit_h = 16;
  // Window-font mode: positions are free, the cell buffer is the fine grid, frames are 3-D.
  bool window_fonts = false;
  int mode = 99;
  Canvas canvas;

  // The cell buffer, behind the glyph store in one allocation.
  std::vector<std::uint8_t> store;
  Cell* cells() { return reinterpret_cast<Cell*>(store.data() + kGlyphStoreBytes); }
  // The cell at a cell position, clamped: past the last column to column 0, past the last row
  // to the last row.
  Cell* cell(int row, int col);

  // Window-font mode: for each cell, how far below its row's top its text starts (pixels),
  // so that scrolling moves the text's cells exactly with its pixels.
  std::vector<std::uint8_t> fine_offsets;

  // Drawing state.
  bool keep_cells = true;      // false while proportional or second-font text is drawn
  int batch_depth = 0;
  platform::PixelRect dirty;   // widened while a batch is open
  std::int16_t mask_char = 0;  // in force while negative
  bool tool_active = false;    // a full-screen tool: codes 3..7 are not glyphs
};
Screen& screen();

// Creates canvas, fonts, cells and windows 0 and 1.
void init_screen(const ScreenSetup& setup);
void init_screen(const shell::RunConfig& config);

// Converts a character of the display table (or any code point) to the code page 1 byte the
// cell holds: through the reverse table to the internal byte, then to code page 1; code 2
// for characters the internal set lacks.
std::uint16_t cell_char_of(char32_t code_point);

// Rasterises a run of code points in one attribute at pixel position (x, y) into the canvas
// and the cell buffer; returns the width drawn in pixels. width_limit > 0 clips the run;
// alignment 0 left, 1 centre, 2 right within width_limit.
int draw_run(int y, int x, const char32_t* chars, int count, std::uint16_t attribute, int width_limit = 0,
             int alignment = 0);
struct Font;
// The same with a font given directly (not through the attribute's font number).
int draw_run_in_font(const Font& font, int y, int x, const char32_t* chars, int count, std::uint16_t attribute,
                     int width_limit = 0, int alignment = 0);
// The width in pixels a run takes in the attribute's font.
int run_width(const char32_t* chars, int count, std::uint16_t attribute);

// Moves the rectangle (pixels) up by `lines` pixels (down when negative) and clears what is
// freed with the fill character in `attribute`; 0 only clears.
void scroll_rect(int top, int left, int height, int width, int lines, std::uint16_t attribute,
                 char32_t fill = ' ');

void invalidate(int x, int width, int y, int height);
void invalidate_rect(int left, int right, int top, int bottom);
void begin_batch();
void end_batch();

// Caret: shape 0..7 is (8 - shape) / 8 of a cell wide, 32 none. set_cursor takes a cell of
// the cell buffer, set_caret_at a pixel position (snapped to the cells in text mode); in
// window-font mode the caret is as high and wide as the current window's font.
void set_cursor(int row, int col);
void set_caret_at(int x, int y);
void set_cursor_shape(int shape);
struct CaretState {
  int shape = 7, x = 0, y = 0, width = 0, height = 0;
  bool visible = false;
};
const CaretState& caret();

}  // namespace telun::screen
