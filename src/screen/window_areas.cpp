// window_areas.cpp — saving and restoring what windows cover, moving pictures, shadows.
#include "screen/window_areas.h"

#include <algorithm>
#include <cstring>

#include "screen/colors.h"
#include "screen/kamenicky.h"
#include "shell/run_error.h"

namespace telun::screen {
namespace {

// Where the cells start in a saved area's block: after the pixels, on a cell boundary (24-bit
// rows of an odd width leave an odd number of pixel bytes).
std::size_t cells_offset(const SavedArea& a) { return (a.pixel_bytes + alignof(Cell) - 1) / alignof(Cell) * alignof(Cell); }

// The cells of the screen a box touches, from its cell row and column.
void cell_span(const PixelBox& box, int& row, int& col, int& rows, int& cols) {
  const Screen& s = screen();
  row = box.top / s.cell_h, col = box.left / s.cell_w;
  rows = std::max(0, std::min<int>(s.rows - row, (box.height() + s.cell_h - 1) / s.cell_h));
  cols = std::max(0, std::min<int>(s.columns - col, (box.width() + s.cell_w - 1) / s.cell_w));
}

// Writes rows × cols cells from (row, col), leaving out what falls off the screen.
void put_cells(const Cell* cells, int row, int col, int rows, int cols) {
  Screen& s = screen();
  for (int r = 0; r < rows; ++r) {
    if (row + r < 0 || row + r >= s.rows) continue;
    for (int c = 0; c < cols; ++c)
      if (col + c >= 0 && col + c < s.columns) *s.cell(row + r, col + c) = cells[static_cast<std::size_t>(r) * cols + c];
  }
}

}  // namespace

PixelBox full_screen() {
  const Screen& s = screen();
  return {0, 0, s.rows * s.cell_h, s.columns * s.cell_w};
}

AreaImage capture_area(const PixelBox& box) {
  Screen& s = screen();
  AreaImage image;
  image.box = box;
  image.pixels = s.canvas.save(box.left, box.top, box.width(), box.height());
  int row, col;
  cell_span(box, row, col, image.rows, image.cols);
  image.cells.reserve(static_cast<std::size_t>(image.rows) * image.cols);
  for (int r = 0; r < image.rows; ++r)
    for (int c = 0; c < image.cols; ++c) image.cells.push_back(*s.cell(row + r, col + c));
  return image;
}

void paint_area(const AreaImage& image, int top, int left) {
  Screen& s = screen();
  s.canvas.restore(left, top, image.box.width(), image.box.height(), image.pixels);
  put_cells(image.cells.data(), top / s.cell_h, left / s.cell_w, image.rows, image.cols);
  invalidate(left, image.box.width(), top, image.box.height());
}

PixelBox fit_box(const PixelBox& want, const PixelBox& bounds) {
  const Screen& s = screen();
  int width = std::min(want.width(), bounds.width()), height = std::min(want.height(), bounds.height());
  int left = std::clamp(want.left, bounds.left, bounds.right - width);
  int top = std::clamp(want.top, bounds.top, bounds.bottom - height);
  if (!s.window_fonts) {
    left = left / s.cell_w * s.cell_w, top = top / s.cell_h * s.cell_h;
    width = std::min(bounds.right - left, (width + s.cell_w - 1) / s.cell_w * s.cell_w);
    height = std::min(bounds.bottom - top, (height + s.cell_h - 1) / s.cell_h * s.cell_h);
  }
  return {top, left, top + height, left + width};
}

void set_boxes(Window& w, const PixelBox& outer) {
  const PixelBox screen_box = full_screen();
  w.outer = w.saved.box = outer;
  if (w.flags & kWindowShadow) add_shadow(w.saved.box);
  w.shadow = (w.flags & kWindowShadow) && w.saved.box.right <= screen_box.width() &&
             w.saved.box.bottom <= screen_box.height();
  if (!w.shadow) w.saved.box = w.outer;
  w.inner = w.outer;
  if (w.frame_style) {
    const FrameInsets in = frame_insets(!w.footer.text.empty());
    w.inner = {outer.top + in.top, outer.left + in.left, std::max(outer.top + in.top, outer.bottom - in.bottom),
               std::max(outer.left + in.left, outer.right - in.right)};
  }
}

bool save_area(SavedArea& a) {
  const AreaImage image = capture_area(a.box);
  cell_span(a.box, a.row, a.col, a.rows, a.cols);
  a.pixel_bytes = image.pixels.size();
  const std::size_t cell_bytes = image.cells.size() * sizeof(Cell);
  try {
    a.block = mem::new_block(cells_offset(a) + cell_bytes);
  } catch (const RunError&) {  // every small block number in use
    a.block = 0;
  }
  std::uint8_t* data = mem::block_address(a.block);
  if (data == nullptr) {
    a.block = 0;
    return false;
  }
  std::memcpy(data, image.pixels.data(), a.pixel_bytes);
  if (cell_bytes) std::memcpy(data + cells_offset(a), image.cells.data(), cell_bytes);
  mem::set_block_used(a.block, cells_offset(a) + cell_bytes);
  return true;
}

void release_area(SavedArea& a) {
  if (a.block) mem::free_block(a.block);
  a.block = 0;
}

void put_back_area(const SavedArea& a) {
  Screen& s = screen();
  const std::uint8_t* data = mem::block_address(a.block);
  if (data == nullptr) return;
  s.canvas.restore(a.box.left, a.box.top, a.box.width(), a.box.height(), data, a.pixel_bytes);
  put_cells(reinterpret_cast<const Cell*>(data + cells_offset(a)), a.row, a.col, a.rows, a.cols);
  invalidate(a.box.left, a.box.width(), a.box.top, a.box.height());
}

void restore_area(SavedArea& a) {
  put_back_area(a);
  release_area(a);
}

bool swap_area(SavedArea& a) {
  SavedArea now;
  now.box = a.box;
  if (!save_area(now)) return false;
  restore_area(a);
  a = now;
  return true;
}

namespace {
constexpr int kPixelShadow = 6;

// The canvas value of the background colour of the cell holding pixel x, y.
std::uint32_t cell_background(Screen& s, int x, int y) {
  const int r = std::min<int>(y / s.cell_h, s.rows - 1), c = std::min<int>(x / s.cell_w, s.columns - 1);
  const std::uint16_t attribute = s.cell(r, c)->attribute;
  Rgb fg, bg;
  attribute_colors(attribute, fg, bg);
  return s.canvas.pixel_value(attr_background(attribute), bg);
}
}  // namespace

// The shadow darkens what lies to the right (two cells) and below (one line); in
// window-font mode it is a band of kPixelShadow pixels.
void draw_shadow(const PixelBox& outer) {
  Screen& s = screen();
  const std::uint16_t shadow_attr = 0x07;
  if (s.window_fonts) {
    // As attribute 0x07 would: the background turns black, what is drawn on it dark grey.
    const std::uint32_t black = s.canvas.pixel_value(0, colors().table[0]);
    const std::uint32_t grey = s.canvas.pixel_value(7, colors().table[7]);
    auto darken = [&](int x0, int y0, int w, int h) {
      for (int y = std::max(0, y0); y < std::min(y0 + h, s.canvas.height()); ++y)
        for (int x = std::max(0, x0); x < std::min(x0 + w, s.canvas.width()); ++x) {
          const std::uint32_t p = s.canvas.pixel(x, y);
          s.canvas.set_pixel(x, y, p == black || p == cell_background(s, x, y) ? black : grey);
        }
      for (int r = std::max(0, y0 / s.cell_h); r < std::min<int>(s.rows, (y0 + h) / s.cell_h); ++r)
        for (int c = std::max(0, x0 / s.cell_w); c < std::min<int>(s.columns, (x0 + w) / s.cell_w); ++c)
          s.cell(r, c)->attribute = shadow_attr;
    };
    darken(outer.right, outer.top + kPixelShadow, kPixelShadow, outer.height());
    darken(outer.left + kPixelShadow, outer.bottom, outer.width() - kPixelShadow, kPixelShadow);
    invalidate(outer.left, outer.width() + kPixelShadow, outer.top, outer.height() + kPixelShadow);
    return;
  }
  auto shade = [&](int row, int col) {
    if (row < 0 || col < 0 || row >= s.rows || col >= s.columns) return;
    const char32_t cp = kamenicky_to_unicode(static_cast<std::uint8_t>(s.cell(row, col)->character));
    draw_run(row * s.cell_h, col * s.cell_w, &cp, 1, shadow_attr);
  };
  const int top = outer.top / s.cell_h + 1, bottom = outer.bottom / s.cell_h, right = outer.right / s.cell_w;
  for (int r = top; r <= bottom; ++r)
    for (int c = right; c < right + 2; ++c) shade(r, c);
  for (int c = outer.left / s.cell_w + 2; c < right; ++c) shade(bottom, c);
}

// What a shadow adds to the box a window covers.
void add_shadow(PixelBox& box) {
  const Screen& s = screen();
  box.right += s.window_fonts ? kPixelShadow : 2 * s.cell_w;
  box.bottom += s.window_fonts ? kPixelShadow : s.cell_h;
}

}  // namespace telun::screen
