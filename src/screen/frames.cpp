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

// The text's code points, cut to room, and the cell (from 1) where it starts between the corners.
std::vector<char32_t> placed_text(const FrameText& t, int room, int& first) {
  std::vector<char32_t> text;
  for (unsigned char c : t.text) {
    if (static_cast<int>(text.size()) >= room) break;
    text.push_back(os::internal_to_unicode(convert_char(c, internal_code_page(), 0)));
  }
  const int n = static_cast<int>(text.size());
  first = 1;
  if (t.alignment == 1) first = 1 + (room - n) / 2;
  if (t.alignment == 2) first = 1 + room - n;
  return text;
}

void draw_frame_text(const PixelBox& box, int y, const FrameText& t, std::uint16_t attribute) {
  const Screen& s = screen();
  const int room = box.width() / s.cell_w - 2;
  if (t.text.empty() || room <= 0) return;
  int col = 1;
  const std::vector<char32_t> text = placed_text(t, room, col);
  draw_run(y, box.left + col * s.cell_w, text.data(), static_cast<int>(text.size()), attribute);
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

void draw_frame_side(const PixelBox& box, int style, std::uint16_t attribute, FrameSide side, const FrameText& text) {
  if (!frame_chars(style)) return;
  const Screen& s = screen();
  const int cols = box.width() / s.cell_w, rows = box.height() / s.cell_h;
  if (cols < 2 || rows < 2) return;
  const bool across = side == FrameSide::top || side == FrameSide::bottom;
  const int y = side == FrameSide::bottom ? box.top + (rows - 1) * s.cell_h : box.top;
  const int x = side == FrameSide::right ? box.left + (cols - 1) * s.cell_w : box.left;
  const int index = side == FrameSide::top ? 4 : side == FrameSide::bottom ? 5 : side == FrameSide::left ? 6 : 7;
  const int room = (across ? cols : rows) - 2;
  // The side is drawn afresh, so that a shorter text leaves no trace of a longer one.
  const char32_t line = frame_code_point(style, index);
  for (int i = 1; i <= room; ++i) draw_run(across ? y : y + i * s.cell_h, across ? x + i * s.cell_w : x, &line, 1, attribute);
  if (text.text.empty() || room <= 0) return;
  int first = 1;
  const std::vector<char32_t> t = placed_text(text, room, first);
  if (across) {
    draw_run(y, x + first * s.cell_w, t.data(), static_cast<int>(t.size()), attribute);
    return;
  }
  for (std::size_t i = 0; i < t.size(); ++i) draw_run(y + (first + static_cast<int>(i)) * s.cell_h, x, &t[i], 1, attribute);
}

}  // namespace telun::screen
