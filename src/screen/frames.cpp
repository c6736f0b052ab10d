// frames.cpp — window frames drawn from line characters, with title and footer.
#include <algorithm>

#include "platform/os/text.h"
#include "screen/charset.h"
#include "screen/kamenicky.h"
#include "screen/windows.h"

namespace telun::screen {
namespace {

// top-left, bottom-left, top-right, bottom-right, top, bottom, left, right, left tee, right tee
constexpr std::uint8_t kStyles[6][10] = {
    {},
    {0xC0, 0xC2, 0xDF, 0xFC, 0xF8, 0xF8, 0xC7, 0xC7, 0xD8, 0xDB},
    {0xAE, 0xAF, 0xB6, 0xB8, 0xB7, 0xB7, 0xB0, 0xB0, 0xB2, 0xB3},
    {0xA8, 0xA9, 0xAA, 0xAB, 0xE2, 0xE0, 0xFB, 0xE7, 0xFB, 0xE7},
    {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA, 0xCC, 0xB9},  // code page 1 numbering
    {0xA8, 0xA9, 0xAA, 0xAB, 0xE2, 0xE0, 0xFB, 0xE7, 0xFB, 0xE7},
};

char32_t frame_code_point(int style, int index) {
  const std::uint8_t c = kStyles[style][index];
  return style == 4 ? kamenicky_to_unicode(c) : os::internal_to_unicode(c);
}

void draw_frame_text(const PixelBox& box, int y, const FrameText& t, std::uint16_t attribute) {
  const Screen& s = screen();
  if (t.text.empty()) return;
  const int room = box.width() / s.cell_w - 2;
  if (room <= 0) return;
  std::vector<char32_t> text;
  for (unsigned char c : t.text) {
    if (static_cast<int>(text.size()) == room) break;
    text.push_back(os::internal_to_unicode(convert_char(c, internal_code_page(), 0)));
  }
  const int n = static_cast<int>(text.size());
  int col = 1;
  if (t.alignment == 1) col = 1 + (room - n) / 2;
  if (t.alignment == 2) col = 1 + room - n;
  draw_run(y, box.left + col * s.cell_w, text.data(), n, attribute);
}

}  // namespace

const std::uint8_t* frame_chars(int style) { return style >= 1 && style <= 5 ? kStyles[style] : nullptr; }

void draw_frame(const PixelBox& box, int style, std::uint16_t attribute, const FrameText& title,
                const FrameText& footer) {
  if (!frame_chars(style)) return;
  const Screen& s = screen();
  const int cols = box.width() / s.cell_w, rows = box.height() / s.cell_h;
  if (cols < 2 || rows < 2) return;
  const int bottom = box.top + (rows - 1) * s.cell_h, right = box.left + (cols - 1) * s.cell_w;
  std::vector<char32_t> line(static_cast<std::size_t>(cols - 2), frame_code_point(style, 4));
  auto one = [&](int y, int x, int index) {
    const char32_t cp = frame_code_point(style, index);
    draw_run(y, x, &cp, 1, attribute);
  };
  one(box.top, box.left, 0);
  draw_run(box.top, box.left + s.cell_w, line.data(), cols - 2, attribute);
  one(box.top, right, 2);
  std::fill(line.begin(), line.end(), frame_code_point(style, 5));
  one(bottom, box.left, 1);
  draw_run(bottom, box.left + s.cell_w, line.data(), cols - 2, attribute);
  one(bottom, right, 3);
  for (int y = box.top + s.cell_h; y < bottom; y += s.cell_h) {
    one(y, box.left, 6);
    one(y, right, 7);
  }
  draw_frame_text(box, box.top, title, attribute);
  draw_frame_text(box, bottom, footer, attribute);
}

}  // namespace telun::screen
