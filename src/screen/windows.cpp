// windows.cpp — opening, hiding, showing and closing text windows.
#include "screen/windows.h"

#include <algorithm>
#include <cstring>

#include "platform/os/text.h"
#include "screen/fonts.h"
#include "screen/colors.h"
#include "screen/kamenicky.h"
#include "shell/run_error.h"

namespace telun::screen {
namespace {

struct Stack {
  std::vector<Window> windows;
  int current = 1;
  bool hint_shown = false;
  SavedArea under_hint;  // what the hint covers, put back when the last window closes
};
Stack& stack() {
  static Stack s;
  return s;
}

PixelBox full_screen() {
  const Screen& s = screen();
  return {0, 0, s.rows * s.cell_h, s.columns * s.cell_w};
}

// Where the cells start in a saved area's block: after the pixels, on a cell boundary (24-bit
// rows of an odd width leave an odd number of pixel bytes).
std::size_t cells_offset(const SavedArea& a) { return (a.pixel_bytes + alignof(Cell) - 1) / alignof(Cell) * alignof(Cell); }

// Saves what the area's box covers into a new memory block; false when none can be had.
bool save_area(SavedArea& a) {
  Screen& s = screen();
  const std::vector<std::uint8_t> pixels = s.canvas.save(a.box.left, a.box.top, a.box.width(), a.box.height());
  a.row = a.box.top / s.cell_h, a.col = a.box.left / s.cell_w;
  a.rows = std::max(0, std::min<int>(s.rows - a.row, (a.box.height() + s.cell_h - 1) / s.cell_h));
  a.cols = std::max(0, std::min<int>(s.columns - a.col, (a.box.width() + s.cell_w - 1) / s.cell_w));
  a.pixel_bytes = pixels.size();
  const std::size_t cell_bytes = static_cast<std::size_t>(a.rows) * a.cols * sizeof(Cell);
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
  std::memcpy(data, pixels.data(), a.pixel_bytes);
  auto* cells = reinterpret_cast<Cell*>(data + cells_offset(a));
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.cols; ++c) cells[static_cast<std::size_t>(r) * a.cols + c] = *s.cell(a.row + r, a.col + c);
  mem::set_block_used(a.block, cells_offset(a) + cell_bytes);
  return true;
}

void release_area(SavedArea& a) {
  if (a.block) mem::free_block(a.block);
  a.block = 0;
}

// Puts the saved pixels and cells back and releases the block.
void restore_area(SavedArea& a) {
  Screen& s = screen();
  const std::uint8_t* data = mem::block_address(a.block);
  if (data == nullptr) return;
  s.canvas.restore(a.box.left, a.box.top, a.box.width(), a.box.height(), data, a.pixel_bytes);
  const auto* cells = reinterpret_cast<const Cell*>(data + cells_offset(a));
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.cols; ++c) *s.cell(a.row + r, a.col + c) = cells[static_cast<std::size_t>(r) * a.cols + c];
  invalidate(a.box.left, a.box.width(), a.box.top, a.box.height());
  release_area(a);
}

// Swaps the screen under the saved area with what the area holds; false (nothing changed)
// when no block can hold the screen's part.
bool swap_area(SavedArea& a) {
  SavedArea now;
  now.box = a.box;
  if (!save_area(now)) return false;
  restore_area(a);
  a = now;
  return true;
}

// The shadow darkens what lies to the right (two cells) and below (one line); in
// window-font mode it is a black band of kPixelShadow pixels.
constexpr int kPixelShadow = 6;
void draw_shadow(const PixelBox& outer) {
  Screen& s = screen();
  const std::uint16_t shadow_attr = 0x07;
  if (s.window_fonts) {
    // As attribute 0x07 would: what is drawn stays, in dark grey on black.
    const std::uint32_t black = s.canvas.pixel_value(0, colors().table[0]);
    const std::uint32_t grey = s.canvas.pixel_value(7, colors().table[7]);
    auto darken = [&](int x0, int y0, int w, int h) {
      for (int y = std::max(0, y0); y < std::min(y0 + h, s.canvas.height()); ++y)
        for (int x = std::max(0, x0); x < std::min(x0 + w, s.canvas.width()); ++x)
          s.canvas.set_pixel(x, y, s.canvas.pixel(x, y) == black ? black : grey);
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

void write_hint() {
  Screen& s = screen();
  SavedArea& a = stack().under_hint;
  const char* hint = "F9-odkryj";
  std::vector<char32_t> text(hint, hint + 9);
  const std::uint16_t attribute = stack().windows[0].attribute;
  a.box = {0, s.unit_w, s.unit_h, s.unit_w + run_width(text.data(), 9, attribute)};
  if (!save_area(a)) return;
  draw_run(0, s.unit_w, text.data(), static_cast<int>(text.size()), attribute);
}

}  // namespace

void reset_windows() {
  Stack& st = stack();
  for (Window& w : st.windows) release_area(w.saved);
  release_area(st.under_hint);
  st.windows.assign(2, Window{});
  const CellMetrics& m = cell_metrics();
  for (Window& w : st.windows) {
    w.outer = w.inner = full_screen();
    w.line_height = m.height10 / 10;
    w.advance = m.width10 / 10;
    w.attribute = w.default_attribute = kDefaultAttribute;
  }
  st.windows[0].state = kFixed;
  st.current = 1;
  st.hint_shown = false;
}

int open_window(const WindowLayout& layout) {
  Stack& st = stack();
  Screen& s = screen();
  if (st.windows.empty()) reset_windows();
  if (static_cast<int>(st.windows.size()) >= kMaxWindows) return -1;
  Window w;
  w.attribute = w.default_attribute = layout.attribute;
  w.flags = layout.flags;
  w.frame_style = frame_chars(layout.frame_style) ? layout.frame_style : 0;
  const PixelBox screen_box = full_screen();
  // Rows and columns count in the unit cell; text mode keeps the window on whole cells.
  int width = std::max(1, layout.width) * s.unit_w, height = std::max(1, layout.height) * s.unit_h;
  int left = std::max(0, layout.left) * s.unit_w, top = std::max(0, layout.top) * s.unit_h;
  if (layout.flags & kWindowEnlarge) width += 32, height += 32, left -= 16, top -= 16;
  width = std::min(width, screen_box.width());
  height = std::min(height, screen_box.height());
  left = std::clamp(left, 0, screen_box.width() - width);
  top = std::clamp(top, 0, screen_box.height() - height);
  if (!s.window_fonts) {
    left = left / s.cell_w * s.cell_w, top = top / s.cell_h * s.cell_h;
    width = std::min(screen_box.width() - left, (width + s.cell_w - 1) / s.cell_w * s.cell_w);
    height = std::min(screen_box.height() - top, (height + s.cell_h - 1) / s.cell_h * s.cell_h);
  }
  w.outer = {top, left, top + height, left + width};
  w.saved.box = w.outer;
  if (layout.flags & kWindowShadow) add_shadow(w.saved.box);
  w.shadow = (layout.flags & kWindowShadow) && w.saved.box.right <= screen_box.width() &&
             w.saved.box.bottom <= screen_box.height();
  if (!w.shadow) w.saved.box = w.outer;
  w.inner = w.outer;
  if (w.frame_style) {
    const FrameInsets in = frame_insets(!layout.footer.text.empty());
    w.inner = {top + in.top, left + in.left, std::max(top + in.top, top + height - in.bottom),
               std::max(left + in.left, left + width - in.right)};
  }
  select_font(w.attribute);
  const CellMetrics& m = cell_metrics();
  w.line_height = s.window_fonts ? std::max(1, m.height10 / 10) : s.cell_h;
  w.advance = s.window_fonts ? std::max(1, m.width10 / 10) : s.cell_w;
  w.line_offset = s.window_fonts ? m.line_offset10 / 10 : 0;
  w.x = w.inner.left, w.y = w.inner.top;
  w.below = st.current;

  begin_batch();
  const bool first_over_main = st.windows.size() == 2;
  if (first_over_main && !st.hint_shown) {
    write_hint();
    st.hint_shown = true;
  }
  if (!save_area(w.saved)) {
    if (first_over_main && st.hint_shown) {
      restore_area(st.under_hint);
      st.hint_shown = false;
    }
    end_batch();
    return -1;
  }
  scroll_rect(w.outer.top, w.outer.left, w.outer.height(), w.outer.width(), 0, w.attribute);
  if (w.frame_style) draw_frame(w.outer, w.frame_style, w.attribute, layout.title, layout.footer);
  if (w.shadow) draw_shadow(w.outer);
  end_batch();
  st.windows.push_back(std::move(w));
  st.current = static_cast<int>(st.windows.size()) - 1;
  return st.current;
}

void hide_window(int n) {
  Stack& st = stack();
  if (n < 2 || n >= static_cast<int>(st.windows.size())) return;
  Window& w = st.windows[n];
  if (w.state != kShown && w.state != kShownNoRedraw) return;
  if (swap_area(w.saved)) w.state = kHidden;
}

void show_window(int n) {
  Stack& st = stack();
  if (n < 2 || n >= static_cast<int>(st.windows.size())) return;
  Window& w = st.windows[n];
  if (w.state != kHidden) return;
  if (swap_area(w.saved)) w.state = kShown;
}

void close_windows_down_to(int n) {
  Stack& st = stack();
  n = std::max(n, 2);
  begin_batch();
  while (static_cast<int>(st.windows.size()) > n) {
    Window& w = st.windows.back();
    if (w.state != kHidden) restore_area(w.saved);
    release_area(w.saved);
    st.current = std::clamp(w.below, 1, static_cast<int>(st.windows.size()) - 2);
    st.windows.pop_back();
  }
  if (st.hint_shown && st.windows.size() == 2) {
    restore_area(st.under_hint);
    st.hint_shown = false;
  }
  end_batch();
}

void uncover_screen(const std::function<void()>& wait_key) {
  Stack& st = stack();
  const int top = static_cast<int>(st.windows.size()) - 1;
  std::vector<bool> was_hidden(st.windows.size());
  for (int n = top; n >= 2; --n) {
    was_hidden[n] = st.windows[n].state == kHidden;
    hide_window(n);
  }
  const CaretState saved_caret = caret();
  if (wait_key) wait_key();
  for (int n = 2; n <= top; ++n)
    if (!was_hidden[n]) show_window(n);
  set_cursor_shape(saved_caret.shape);
  set_caret_at(saved_caret.x, saved_caret.y);
}

int current_window_number() { return stack().current; }
int window_count() { return static_cast<int>(stack().windows.size()); }

Window& window(int n) {
  Stack& st = stack();
  if (st.windows.empty()) reset_windows();
  return st.windows[std::clamp(n, 0, static_cast<int>(st.windows.size()) - 1)];
}

Window& current_window() { return window(stack().current); }

bool select_window(int n) {
  if (n < 0 || n >= window_count()) return false;
  stack().current = n;
  return true;
}

}  // namespace telun::screen
