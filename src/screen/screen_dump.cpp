// screen_dump.cpp — the cell buffer as UTF-8 text and the canvas as a PNG file.
#include "screen/screen_dump.h"

#include "platform/os/files.h"
#include "platform/os/text.h"
#include "screen/kamenicky.h"
#include "screen/png_writer.h"
#include "screen/screen.h"

namespace telun::screen {

std::string dump_text() {
  Screen& s = screen();
  std::string out;
  for (int r = 0; r < s.rows; ++r) {
    std::string line;
    for (int c = 0; c < s.columns; ++c) {
      char32_t cp = kamenicky_to_unicode(static_cast<std::uint8_t>(s.cell(r, c)->character));
      if (cp == 0) cp = ' ';
      os::append_utf8(line, cp);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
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
