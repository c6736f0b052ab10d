// draw_run.cpp — rasterising runs of characters into the canvas and the cell buffer.
#include <algorithm>
#include <cstring>

#include "platform/os/text.h"
#include "screen/fonts.h"
#include "screen/screen.h"

namespace telun::screen {
namespace {

// Turns a run of characters into pixels and, when the screen keeps cells, into stored characters
// as well. draw_run picks the font from the attribute and hands over to draw_run_in_font, which
// settles position, width and clipping, records the cells, then draws through templates compiled
// per pixel depth. Measuring and drawing both step by char_advance, so the clip edge agrees with
// the glyph positions. Bitmap glyphs are indexed by a byte, outline glyphs looked up by code
// point.
struct Pen {
  Canvas& canvas;
  std::uint32_t fg, bg;
  int clip_right;  // first column not drawn
};

// Byte masks of the eight bits of a glyph row, leftmost bit first in memory.
struct ByteMasks {
  std::uint64_t spread[256];
  ByteMasks() {
    for (int b = 0; b < 256; ++b) {
      spread[b] = 0;
      for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i)) spread[b] |= 0xFFull << (8 * i);
    }
  }
};
const ByteMasks& byte_masks() {
  static const ByteMasks m;
  return m;
}

template <int Bpp>
inline void put(std::uint8_t* row, int x, std::uint32_t v) {
  if constexpr (Bpp == 24) {
    row[3 * x] = v & 0xFF, row[3 * x + 1] = (v >> 8) & 0xFF, row[3 * x + 2] = (v >> 16) & 0xFF;
  } else if constexpr (Bpp == 8) {
    row[x] = static_cast<std::uint8_t>(v);
  } else {
    // Two pixels share a byte, the even column in the high nibble, so the other half must be kept:
    // x = 5 changes only the low nibble of row[2].
    std::uint8_t& b = row[x / 2];
    b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (v & 0x0F)) : static_cast<std::uint8_t>((b & 0x0F) | (v & 0x0F) << 4);
  }
}

// One bitmap glyph cell: background, then the set bits, doubled and emboldened as flagged.
template <int Bpp>
void blit_bitmap(const Pen& pen, const Font& f, const CellMetrics& m, int x, int y, int advance, int glyph) {
  Canvas& cv = pen.canvas;
  const int sx = (m.flags & kFontDoubleWidth) ? 2 : 1, sy = (m.flags & kFontDoubleHeight) ? 2 : 1;
  const int height = m.height10 / 10;
  const int x_end = std::min({x + advance, pen.clip_right, cv.width()});
  const int x_begin = std::max(x, 0);
  if (x_begin >= x_end) return;
  // Glyphs lie one after another: glyph 65 of an 8x16 font starts at byte 65 * 16 * 1 = 1040. The
  // caller masks the index to 0..255, matching the 256 glyphs load_bitmap_font insists on.
  const std::uint8_t* bits = f.bitmap.data() + static_cast<std::size_t>(glyph) * f.pixel_height * f.bytes_per_row;
  const bool bold = m.flags & kFontBold;
  // The short path makes no per-pixel tests, so the whole width must be inside the clip, and the
  // height within the glyph, because bits[gy] is read unchecked.
  if (sx == 1 && sy == 1 && !bold && !(m.flags & kFontUnderline) && f.pixel_width == 8 && x_begin == x &&
      x_end == x + 8 && height <= f.pixel_height) {
    // The common cell: eight pixels a row, one glyph byte each.
    for (int gy = 0; gy < height; ++gy) {
      const int py = y + gy;
      if (py < 0 || py >= cv.height()) continue;
      std::uint8_t* row = cv.row(py);
      const std::uint8_t b = bits[gy];
      if constexpr (Bpp == 24) {
        // Four-byte stores, each overlapping the next pixel, which is written after it.
        const std::uint32_t colour[2] = {pen.bg, pen.fg};
        std::uint8_t* d = row + 3 * x;
        for (int i = 0; i < 7; ++i) std::memcpy(d + 3 * i, &colour[(b >> (7 - i)) & 1], 4);
        // Store i covers bytes 3i to 3i + 3, so the last pixel gets only three; a fourth would
        // spill into byte 24, outside the cell.
        std::memcpy(d + 21, &colour[b & 1], 3);
      } else if constexpr (Bpp == 8) {
        // Each glyph bit spread to a byte mask, then both colours through it in one store.
        const std::uint64_t mask = byte_masks().spread[b];
        // The multiplication copies a pixel value into all eight bytes, 0x12 becoming
        // 0x1212121212121212; a value above 255 would carry into the next byte.
        const std::uint64_t v = (mask & (pen.fg * 0x0101010101010101ull)) | (~mask & (pen.bg * 0x0101010101010101ull));
        std::memcpy(row + x, &v, 8);
      } else {
        for (int i = 0; i < 8; ++i) put<Bpp>(row, x + i, (b & (0x80 >> i)) ? pen.fg : pen.bg);
      }
    }
    return;
  }
  for (int gy = 0; gy < height; ++gy) {
    const int py = y + gy;
    if (py < 0 || py >= cv.height()) continue;
    std::uint8_t* row = cv.row(py);
    const int src_row = gy / sy;
    const std::uint8_t* src = src_row < f.pixel_height ? bits + src_row * f.bytes_per_row : nullptr;
    const bool underline = (m.flags & kFontUnderline) && gy == height - 1;
    if (Bpp == 8 && !src && !underline) {
      std::fill(row + x_begin, row + x_end, static_cast<std::uint8_t>(pen.bg));
      continue;
    }
    for (int px = x_begin; px < x_end; ++px) {
      bool on = underline;
      if (src && !on) {
        // With double width, pixels 0 and 1 both read glyph column 0. Bold also lights a pixel
        // whose left-hand glyph column is set; bit() answers false for column -1.
        const int gx = (px - x) / sx;
        auto bit = [&](int c) { return c >= 0 && c < f.pixel_width && (src[c >> 3] & (0x80 >> (c & 7))); };
        on = bit(gx) || (bold && bit(gx - 1));
      }
      put<Bpp>(row, px, on ? pen.fg : pen.bg);
    }
  }
}

// The whole cell gets the background first, since a glyph's box may be smaller than its advance
// and a missing glyph must still cover what was there. Ink is cut at the cell's top, bottom and
// right, but a negative left may reach back over the previous character.
template <int Bpp>
void blit_outline_glyph(const Pen& pen, const Glyph* g, int x, int y, int advance, int height) {
  Canvas& cv = pen.canvas;
  const int x_end = std::min({x + advance, pen.clip_right, cv.width()});
  for (int py = std::max(y, 0); py < std::min(y + height, cv.height()); ++py) {
    std::uint8_t* row = cv.row(py);
    for (int px = std::max(x, 0); px < x_end; ++px) put<Bpp>(row, px, pen.bg);
  }
  if (!g) return;
  for (int gy = 0; gy < g->height; ++gy) {
    const int py = y + g->top + gy;
    if (py < y || py >= y + height || py < 0 || py >= cv.height()) continue;
    std::uint8_t* row = cv.row(py);
    for (int gx = 0; gx < g->width; ++gx) {
      const int px = x + g->left + gx;
      if (px < 0 || px >= x_end) continue;
      if (g->bits[gy * g->bytes_per_row + gx / 8] & (0x80 >> (gx % 8))) put<Bpp>(row, px, pen.fg);
    }
  }
}

// A character absent under its own code point is tried again as the one its internal code maps
// back to. When both fail the result is null: char_advance falls back to the font's width and the
// blitter leaves plain background.
const Glyph* outline_glyph(const Font& f, char32_t cp) {
  auto it = f.table->glyphs.find(cp);
  if (it != f.table->glyphs.end()) return &it->second;
  it = f.table->glyphs.find(os::internal_to_unicode(os::unicode_to_internal(cp)));
  return it == f.table->glyphs.end() ? nullptr : &it->second;
}

int char_advance(const Font& f, const CellMetrics& m, char32_t cp) {
  if (f.kind == Font::Kind::windows) {
    const Glyph* g = outline_glyph(f, cp);
    const int a = g ? g->advance : m.width10 / 10;
    return (m.flags & kFontDoubleWidth) ? 2 * a : a;
  }
  return m.width10 / 10;
}

template <int Bpp>
void draw_glyphs(const Pen& pen, const Font& f, const CellMetrics& m, int x, int y, const char32_t* chars,
                 int count) {
  const int height = m.height10 / 10;
  for (int i = 0; i < count; ++i) {
    const int advance = char_advance(f, m, chars[i]);
    if (f.kind == Font::Kind::windows) {
      blit_outline_glyph<Bpp>(pen, outline_glyph(f, chars[i]), x, y, advance, height);
    } else {
      blit_bitmap<Bpp>(pen, f, m, x, y, advance, cell_char_of(chars[i]) & 0xFF);
    }
    x += advance;
    if (x >= pen.clip_right) break;
  }
}

// Window-font mode: each character goes into the fine cell of its left edge; the cells
// the run covers whole are blanked, so that no older text is left under it.
void store_fine_cells(Screen& s, const Font& f, const CellMetrics& m, int x, int y, const char32_t* chars,
                      int count, int right, std::uint16_t attribute) {
  const int columns = s.columns.load(std::memory_order_relaxed), rows = s.rows.load(std::memory_order_relaxed);
  const int top_row = y / s.cell_h, bottom = y + m.height10 / 10;
  if (y < 0 || top_row >= rows) return;
  // Blanking must come before storing, since both touch the top row. That row is blanked even when
  // partly covered, lower ones only when whole: with cells 8 high, y = 4 and height 16, bottom is
  // 20, so row 1 (ending at 16) is blanked and row 2 (ending at 24) kept.
  for (int r = top_row; r < rows && (r == top_row || (r + 1) * s.cell_h <= bottom); ++r)
    for (int c = std::max(0, (x + s.cell_w - 1) / s.cell_w); c < columns && (c + 1) * s.cell_w <= right; ++c)
      *s.cell(r, c) = Cell{' ', attribute}, s.fine_offsets[static_cast<std::size_t>(r) * columns + c] = 0;
  // A character narrower than a cell takes the next free one, so that none is lost.
  for (int i = 0, col = -1; i < count && x < right; ++i) {
    // With cells 8 wide and advances of 5, x runs 0, 5, 10 and the characters take columns 0, 1,
    // 2; x / 8 alone would give column 0 twice.
    col = std::max(col + 1, x / s.cell_w);
    if (x >= 0 && col < columns) {
      *s.cell(top_row, col) = Cell{cell_char_of(chars[i]), attribute};
      s.fine_offsets[static_cast<std::size_t>(top_row) * columns + col] = static_cast<std::uint8_t>(y - top_row * s.cell_h);
    }
    x += char_advance(f, m, chars[i]);
  }
}

}  // namespace

int run_width(const char32_t* chars, int count, std::uint16_t attribute) {
  select_font(attribute);
  const Font& f = current_font();
  const CellMetrics& m = cell_metrics();
  int total = 0;
  for (int i = 0; i < count; ++i) total += char_advance(f, m, chars[i]);
  return total;
}

int draw_run(int y, int x, const char32_t* chars, int count, std::uint16_t attribute, int width_limit,
             int alignment) {
  select_font(attribute);
  return draw_run_in_font(current_font(), y, x, chars, count, attribute, width_limit, alignment);
}

int draw_run_in_font(const Font& f, int y, int x, const char32_t* chars, int count, std::uint16_t attribute,
                     int width_limit, int alignment) {
  Screen& s = screen();
  if (s.canvas.empty() || count <= 0) return 0;
  // Compared by address: the current font has its metrics ready, another font's are worked out
  // here without changing the selection.
  const CellMetrics m = &f == &current_font() ? cell_metrics() : font_metrics(f);
  // Text mode snaps bitmap text to the cells; window-font mode leaves every position free.
  const bool grid = !s.window_fonts && f.kind == Font::Kind::bitmap;
  if (grid) {
    y = y / s.cell_h * s.cell_h;
    x = x / s.cell_w * s.cell_w;
  }
  int total = 0;
  for (int i = 0; i < count; ++i) total += char_advance(f, m, chars[i]);
  // Spare width only moves the start; the gap is not painted. A run of 40 in a limit of 100 moves
  // by 30 when centred, by 60 when set right.
  if (width_limit > 0 && total < width_limit) {
    if (alignment == 1) x += (width_limit - total) / 2;
    if (alignment == 2) x += width_limit - total;
  }
  // Zero or less means no limit. Otherwise the edge may fall inside a character: five 8-pixel
  // characters limited to 30 show three whole and 6 pixels of the fourth.
  const int clip_right = width_limit > 0 ? x + std::min(total, width_limit) : x + total;
  if (s.window_fonts && s.keep_cells) {
    store_fine_cells(s, f, m, x, y, chars, count, clip_right, attribute);
  } else if (grid && s.keep_cells && !(m.flags & kFontWindows)) {
    const int row = y / s.cell_h, columns = s.columns.load(std::memory_order_relaxed);
    int col = x / s.cell_w;
    // A 16-pixel character over 8-pixel cells advances two columns. A font narrower than a cell
    // would give 0 and keep overwriting one column, hence the minimum of 1.
    const int step = std::max(1, m.width10 / 10 / s.cell_w);
    for (int i = 0; i < count && col < columns && col * s.cell_w < clip_right; ++i, col += step)
      if (col >= 0 && row <= s.rows.load(std::memory_order_relaxed)) *s.cell(row, col) = Cell{cell_char_of(chars[i]), attribute};
  }
  const Pen pen{s.canvas, s.canvas.attribute_pixel(attribute, false), s.canvas.attribute_pixel(attribute, true),
                clip_right};
  switch (s.canvas.bits_per_pixel()) {
    case 24: draw_glyphs<24>(pen, f, m, x, y, chars, count); break;
    case 8: draw_glyphs<8>(pen, f, m, x, y, chars, count); break;
    default: draw_glyphs<4>(pen, f, m, x, y, chars, count); break;
  }
  const int drawn = clip_right - x;
  invalidate(x, drawn, y, m.height10 / 10);
  return drawn;
}

}  // namespace telun::screen
