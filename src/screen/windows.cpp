// windows.cpp — opening, hiding, showing and closing text windows.
#include "screen/windows.h"

#include <algorithm>

#include "screen/fonts.h"
#include "screen/window_areas.h"

namespace telun::screen {
namespace {

// A window's number is its index here. The stack starts empty; open_window and window() fill in
// windows 0 and 1 through reset_windows on first use.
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

// Saves the strip before drawing on it. Without a block the hint is not drawn, as it could not be
// taken off again.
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
  // The blocks are freed by hand before assign drops the windows that hold their numbers. Nothing
  // is painted back on the screen.
  for (Window& w : st.windows) release_area(w.saved);
  release_area(st.under_hint);
  st.windows.assign(2, Window{});
  const CellMetrics& m = cell_metrics();
  for (Window& w : st.windows) {
    w.outer = w.inner = full_screen();
    // Metrics come in tenths of a pixel: height10 of 160 gives 16.
    w.line_height = m.height10 / 10;
    w.advance = m.width10 / 10;
    w.attribute = w.default_attribute = kDefaultAttribute;
  }
  st.windows[0].state = kFixed;
  st.current = 1;
  st.hint_shown = false;
}

// Builds the window in a local first, so a failure leaves the stack and the current window as they
// were.
int open_window(const WindowLayout& layout) {
  Stack& st = stack();
  Screen& s = screen();
  if (st.windows.empty()) reset_windows();
  if (static_cast<int>(st.windows.size()) >= kMaxWindows) return -1;
  Window w;
  w.attribute = w.default_attribute = layout.attribute;
  w.flags = layout.flags;
  // An unknown style becomes 0, so set_boxes reserves no room for a frame. Flags, style and footer
  // must be set before that call, which reads them.
  w.frame_style = frame_chars(layout.frame_style) ? layout.frame_style : 0;
  w.title = layout.title, w.footer = layout.footer;
  // Rows and columns count in the unit cell, from the screen's top left or the current window's inside.
  const PixelBox bounds = layout.inside_current ? current_window().inner : full_screen();
  int width = std::max(1, layout.width) * s.unit_w, height = std::max(1, layout.height) * s.unit_h;
  int left = bounds.left + std::max(0, layout.left) * s.unit_w, top = bounds.top + std::max(0, layout.top) * s.unit_h;
  // With unit_w 8, width 10 and left 5, 80 and 40 pixels become 112 and 24. fit_box then cuts the
  // box to the bounds.
  if (layout.flags & kWindowEnlarge) width += 32, height += 32, left -= 16, top -= 16;
  set_boxes(w, fit_box({top, left, top + height, left + width}, bounds));
  w.home = w.outer;
  select_font(w.attribute);
  const CellMetrics& m = cell_metrics();
  w.line_height = s.window_fonts ? std::max(1, m.height10 / 10) : s.cell_h;
  w.advance = s.window_fonts ? std::max(1, m.width10 / 10) : s.cell_w;
  w.line_offset = s.window_fonts ? m.line_offset10 / 10 : 0;
  w.x = w.inner.left, w.y = w.inner.top;
  w.below = st.current;

  begin_batch();
  const bool first_over_main = st.windows.size() == 2;
  // The hint goes up before save_area, so the first window's saved area includes it. Closing then
  // undoes both in reverse order.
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
  if (w.frame_style) draw_frame(w.outer, w.frame_style, w.attribute, w.title, w.footer);
  if (w.shadow) draw_shadow(w.outer);
  end_batch();
  st.windows.push_back(std::move(w));
  st.current = static_cast<int>(st.windows.size()) - 1;
  return st.current;
}

// The swap leaves the window's own picture in saved. If no block can be had the state stays shown,
// so place_window checks it afterwards. Overlapping windows must be hidden from the top down and
// shown from the bottom up.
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
  // The same swap in reverse; a window that was kShownNoRedraw comes back as kShown.
  if (swap_area(w.saved)) w.state = kShown;
}

void close_windows_down_to(int n) {
  Stack& st = stack();
  n = std::max(n, 2);
  begin_batch();
  while (static_cast<int>(st.windows.size()) > n) {
    Window& w = st.windows.back();
    // A hidden window's area holds its own picture, not what lay beneath, so it is released
    // without being painted.
    if (w.state != kHidden) restore_area(w.saved);
    release_area(w.saved);
    // The upper limit is the last index left after pop_back: with 4 windows, closing window 3
    // allows 1 to 2.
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
  // Remembers which windows were hidden already, so that they stay hidden afterwards.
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

// The reference points into the vector, so opening or closing a window can make it invalid.
Window& window(int n) {
  Stack& st = stack();
  if (st.windows.empty()) reset_windows();
  return st.windows[std::clamp(n, 0, static_cast<int>(st.windows.size()) - 1)];
}

Window& current_window() { return window(stack().current); }

// Refuses a bad number instead of clamping it, and changes nothing on the screen.
bool select_window(int n) {
  if (n < 0 || n >= window_count()) return false;
  stack().current = n;
  return true;
}

}  // namespace telun::screen
