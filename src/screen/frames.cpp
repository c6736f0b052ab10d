// frames.cpp — window frames drawn from line characters, with title and footer; in
// window-font mode 3-D borders with a title bar.
#include <algorithm>

#include "platform/os/text.h"
#include "screen/charset.h"
#include "screen/colors.h"
#include "screen/fonts.h"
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

// Colours of the 3-D border: highlight, face, shade (palette indices).
constexpr int kHighlight = 15, kFace = 8, kShade = 7;
constexpr std::uint16_t kBarAttribute = 0x80;  // black on the face colour

void fill_colour(int x, int y, int w, int h, int index) {
  Canvas& cv = screen().canvas;
  cv.fill(x, y, w, h, cv.pixel_value(index, colors().table[index]));
}

// The bitmap font of the title bar's text: the 16-pixel cell font, or the 8-pixel one.
const Font& bar_font() {
  static Font fonts[2];
  static bool loaded[2] = {false, false};
  const int i = title_bar_height() >= 16 ? 0 : 1;
  if (!loaded[i]) {
    loaded[i] = load_bitmap_font(i == 0 ? "vga16.fnt" : "ega08.fnt", i == 0 ? 16 : 8, 8, fonts[i]);
    if (!loaded[i]) fonts[i] = font_table().fonts[0];
    loaded[i] = true;
  }
  return fonts[i];
}

// A bar of the 3-D frame (the title bar, or the footer's) with its text placed in it.
void draw_bar(const PixelBox& box, int y, int height, const FrameText& t) {
  scroll_rect(y, box.left + 1, height, box.width() - 2, 0, kBarAttribute);  // the face, and no old text
  if (t.text.empty()) return;
  const Font& f = bar_font();
  const int advance = std::max(1, f.width10 / 10), room = (box.width() - 2 * kBorder3d) / advance;
  if (room <= 0) return;
  int first = 0;
  const std::vector<char32_t> text = placed_text(t, room, first);
  const int ty = y + std::max(0, (height - f.height10 / 10) / 2);
  draw_run_in_font(f, ty, box.left + kBorder3d + (first - 1) * advance, text.data(), static_cast<int>(text.size()),
                   kBarAttribute, room * advance);
}

void draw_3d_frame(const PixelBox& box, const FrameText& title, const FrameText& footer) {
  const FrameInsets in = frame_insets(!footer.text.empty());
  if (box.width() < 2 * kBorder3d || box.height() < in.top + in.bottom) return;
  // Face-coloured sides between a raised outer edge and a sunken edge round the inside.
  const PixelBox inside{box.top + in.top, box.left + in.left, box.bottom - in.bottom, box.right - in.right};
  fill_colour(box.left, box.top, box.width(), in.top, kFace);
  fill_colour(box.left, inside.bottom, box.width(), in.bottom, kFace);
  fill_colour(box.left, inside.top, in.left, inside.height(), kFace);
  fill_colour(inside.right, inside.top, in.right, inside.height(), kFace);
  fill_colour(box.left, box.top, box.width(), 1, kHighlight);
  fill_colour(box.left, box.top, 1, box.height(), kHighlight);
  fill_colour(box.left, box.bottom - 1, box.width(), 1, kShade);
  fill_colour(box.right - 1, box.top, 1, box.height(), kShade);
  fill_colour(inside.left - 1, inside.top - 1, inside.width() + 2, 1, kShade);
  fill_colour(inside.left - 1, inside.top - 1, 1, inside.height() + 2, kShade);
  fill_colour(inside.left - 1, inside.bottom, inside.width() + 2, 1, kHighlight);
  fill_colour(inside.right, inside.top - 1, 1, inside.height() + 2, kHighlight);
  draw_bar(box, box.top + 1, in.top - 2, title);
  if (!footer.text.empty()) draw_bar(box, inside.bottom + 1, in.bottom - 2, footer);
  invalidate(box.left, box.width(), box.top, box.height());
}

}  // namespace

int title_bar_height() { return screen().unit_h >= 16 ? 16 : 8; }

FrameInsets frame_insets(bool footer_bar) {
  const Screen& s = screen();
  if (!s.window_fonts) return {s.cell_h, s.cell_h, s.cell_w, s.cell_w};
  const int bar = title_bar_height() + 2;  // the bar and the edges above and below it
  return {bar, footer_bar ? bar : kBorder3d, kBorder3d, kBorder3d};
}

const std::uint8_t* frame_chars(int style) { return style >= 1 && style <= 5 ? kStyles[style] : nullptr; }

void draw_frame(const PixelBox& box, int style, std::uint16_t attribute, const FrameText& title,
                const FrameText& footer) {
  if (!frame_chars(style)) return;
  const Screen& s = screen();
  if (s.window_fonts) {
    draw_3d_frame(box, title, footer);
    return;
  }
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
  if (s.window_fonts) {
    // Only the bars hold text; the caller knows whether the window has a footer bar.
    const FrameInsets in = frame_insets(side == FrameSide::bottom);
    if (side == FrameSide::top) draw_bar(box, box.top + 1, in.top - 2, text);
    if (side == FrameSide::bottom) draw_bar(box, box.bottom - in.bottom + 1, in.bottom - 2, text);
    invalidate(box.left, box.width(), box.top, box.height());
    return;
  }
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
