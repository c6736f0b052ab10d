// screen_dump.cpp — the cell buffer as UTF-8 text or terminal cells, the canvas as a PNG file.
#include "screen/screen_dump.h"

#include <algorithm>

#include "platform/os/files.h"
#include "platform/os/text.h"
#include "screen/kamenicky.h"
#include "screen/png_writer.h"
#include "screen/screen.h"

namespace telun::screen {

namespace {

// What a cell shows: its code page 1 character as Unicode, a blank for none.
char32_t shown_char(const Cell& cell) {
  const char32_t cp = kamenicky_to_unicode(static_cast<std::uint8_t>(cell.character));
  return cp == 0 ? U' ' : cp;
}

}  // namespace

std::string dump_text() {
  Screen& s = screen();
  std::string out;
  for (int r = 0; r < s.rows; ++r) {
    std::string line;
    for (int c = 0; c < s.columns; ++c) os::append_utf8(line, shown_char(*s.cell(r, c)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

namespace {

// Converts the cells of rows r0..r1 and columns c0..c1 (exclusive ends) into the view.
void convert_cells(Screen& s, platform::TtyScreen& view, int r0, int r1, int c0, int c1) {
  const platform::CanvasView canvas = s.canvas.view();
  auto rgb = [&](std::uint32_t value) {
    return canvas.bits_per_pixel == 24 || canvas.palette == nullptr ? value & 0xFFFFFF : canvas.palette[value & 255];
  };
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const Cell& cell = *s.cell(r, c);
      platform::TtyCell& t = view.cells[static_cast<std::size_t>(r) * view.columns + c];
      t.ch = shown_char(cell);
      t.fg = rgb(s.canvas.attribute_pixel(cell.attribute, false));
      t.bg = rgb(s.canvas.attribute_pixel(cell.attribute, true));
    }
}

// Whether the view's colour table still matches the canvas's; refreshes it when not.
bool same_palette(const platform::CanvasView& canvas, platform::TtyScreen& view) {
  if (canvas.bits_per_pixel == 24 || canvas.palette == nullptr) {
    const bool same = view.palette.empty();
    view.palette.clear();
    return same;
  }
  if (view.palette.size() == 256 && std::equal(view.palette.begin(), view.palette.end(), canvas.palette)) return true;
  view.palette.assign(canvas.palette, canvas.palette + 256);
  return false;
}

}  // namespace

void update_terminal_view(platform::TtyScreen& view, const platform::PixelRect& dirty) {
  Screen& s = screen();
  const int columns = s.columns, rows = s.rows;
  const bool same_palette_now = same_palette(s.canvas.view(), view);
  if (!same_palette_now || view.columns != columns || view.rows != rows || view.cell_width != s.cell_w ||
      view.cell_height != s.cell_h) {
    view.columns = columns;
    view.rows = rows;
    view.cell_width = s.cell_w;
    view.cell_height = s.cell_h;
    view.cells.assign(static_cast<std::size_t>(columns) * rows, platform::TtyCell{});
    convert_cells(s, view, 0, rows, 0, columns);
    return;
  }
  if (dirty.empty() || s.cell_w <= 0 || s.cell_h <= 0) return;
  // One cell more each way: in window-font mode a cell's text may start in the row above.
  const int c0 = std::max(0, dirty.x / s.cell_w - 1), c1 = std::min(columns, (dirty.x + dirty.width + s.cell_w - 1) / s.cell_w + 1);
  const int r0 = std::max(0, dirty.y / s.cell_h - 1), r1 = std::min(rows, (dirty.y + dirty.height + s.cell_h - 1) / s.cell_h + 1);
  convert_cells(s, view, r0, r1, c0, c1);
}

bool write_png(const std::string& path) {
  const Canvas& cv = screen().canvas;
  if (cv.empty()) return false;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(cv.width()) * cv.height() * 3);
  std::size_t i = 0;
  for (int y = 0; y < cv.height(); ++y)
    for (int x = 0; x < cv.width(); ++x) {
      const Rgb p = cv.rgb_at(x, y);
      rgb[i++] = p.r, rgb[i++] = p.g, rgb[i++] = p.b;
    }
  const std::string png = encode_png(cv.width(), cv.height(), rgb);
  return !png.empty() && os::write_file(path, png);
}

}  // namespace telun::screen
