// screen_dump.cpp — the cell buffer as UTF-8 text or terminal cells, the canvas as a PNG file.
#include "screen/screen_dump.h"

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

platform::TtyScreen terminal_view() {
  Screen& s = screen();
  const platform::CanvasView view = s.canvas.view();
  auto rgb = [&](std::uint32_t value) {
    return view.bits_per_pixel == 24 || view.palette == nullptr ? value & 0xFFFFFF : view.palette[value & 255];
  };
  platform::TtyScreen out;
  out.columns = s.columns;
  out.rows = s.rows;
  out.cell_width = s.cell_w;
  out.cell_height = s.cell_h;
  out.cells.resize(static_cast<std::size_t>(out.columns) * out.rows);
  for (int r = 0; r < out.rows; ++r)
    for (int c = 0; c < out.columns; ++c) {
      const Cell& cell = *s.cell(r, c);
      platform::TtyCell& t = out.cells[static_cast<std::size_t>(r) * out.columns + c];
      t.ch = shown_char(cell);
      t.fg = rgb(s.canvas.attribute_pixel(cell.attribute, false));
      t.bg = rgb(s.canvas.attribute_pixel(cell.attribute, true));
    }
  return out;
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
