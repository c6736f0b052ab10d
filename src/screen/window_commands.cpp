// window_commands.cpp — moving, resizing and measuring windows, and windows sized to a text.
#include <algorithm>

#include "screen/commands.h"
#include "screen/fonts.h"
#include "screen/text_writer.h"
#include "screen/window_areas.h"

namespace telun::screen {
namespace {

// A negative number stands for the current window. Numbers too high pass through, so callers still
// check the range.
int resolve(int n) { return n < 0 ? current_window_number() : n; }

// Pixels to cells of the unit, to the nearest cell.
int unit_rows(int pixels) { return (pixels + screen().unit_h / 2) / screen().unit_h; }
// Half a unit cell rounds up: with unit_w 8, 12 pixels give 2 and 11 give 1.
int unit_cols(int pixels) { return (pixels + screen().unit_w / 2) / screen().unit_w; }

}  // namespace

bool movable_window(int n) {
  n = resolve(n);
  return n >= 2 && n < window_count();
}

bool cmd_movwin(int row, int col, int n) {
  n = resolve(n);
  if (!movable_window(n)) return false;
  const Screen& s = screen();
  const PixelBox& at = window(n).outer;
  const int top = std::max(0, row) * s.unit_h, left = std::max(0, col) * s.unit_w;
  return place_window(n, {top, left, top + at.height(), left + at.width()});
}

bool cmd_winsize(int height, int width, int n) {
  n = resolve(n);
  if (!movable_window(n)) return false;
  const Screen& s = screen();
  const PixelBox& at = window(n).outer;
  return place_window(n, {at.top, at.left, at.top + std::max(1, height) * s.unit_h,
                          at.left + std::max(1, width) * s.unit_w});
}

// Brings back both position and size, since home is the whole outer box. The check must come
// first: window() would clamp a bad number to another window.
bool cmd_putwin(int n) {
  n = resolve(n);
  return movable_window(n) && place_window(n, window(n).home);
}

int cmd_winw(const TextWindowArgs& a) {
  const Screen& s = screen();
  std::vector<std::string_view> lines = text_lines(a.text);
  // An empty last line, as after a final line end, would add a blank row; a sole empty line is
  // kept.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  const std::uint16_t attribute = a.attribute < 0 ? current_window().attribute : static_cast<std::uint16_t>(a.attribute);
  select_font(attribute);
  const CellMetrics& m = cell_metrics();
  const int line_height = s.window_fonts ? std::max(1, m.height10 / 10) : s.cell_h;
  const int advance = s.window_fonts ? std::max(1, m.width10 / 10) : s.cell_w;
  int widest = 1;
  for (std::string_view line : lines) widest = std::max(widest, text_cells(line));
  const int title_cells = text_cells(a.title);
  // The inside in pixels, the frame around it, then whole unit cells that hold both.
  const FrameInsets in = a.frame > 0 ? frame_insets(false) : FrameInsets{};
  // The title needs its cells plus two across the outer width, so the insets added again below
  // come off here. With unit_w 8, side insets of 8 and 10 title cells: 96 - 16 = 80, then (80 + 16
  // + 7) / 8 = 12.
  const int inner_w = std::max(widest * advance, title_cells > 0 ? (title_cells + 2) * s.unit_w - in.left - in.right : 0);
  const int inner_h = static_cast<int>(lines.size()) * line_height;
  OknoArgs okno;
  okno.height = (inner_h + in.top + in.bottom + s.unit_h - 1) / s.unit_h;
  okno.width = (inner_w + in.left + in.right + s.unit_w - 1) / s.unit_w;
  // A negative top or left centres the window: 25 unit rows and height 5 give top 10. One larger
  // than the screen starts at 0.
  okno.top = a.top >= 0 ? a.top : std::max(0, (s.rows * s.cell_h / s.unit_h - okno.height) / 2);
  okno.left = a.left >= 0 ? a.left : std::max(0, (s.columns * s.cell_w / s.unit_w - okno.width) / 2);
  okno.attribute = attribute;
  okno.frame = std::max(0, a.frame);
  okno.title = a.title;
  const int n = cmd_okno(okno);
  if (n < 0) return n;
  for (std::size_t i = 0; i < lines.size(); ++i) cmd_xyz(static_cast<int>(i), 0, lines[i]);
  return n;
}

// Windows 0 and 1 can be measured too, though not moved.
bool cmd_getwin(int n, WindowGeometry& out) {
  n = resolve(n);
  if (n < 0 || n >= window_count()) return false;
  const Window& w = window(n);
  out.top = unit_rows(w.outer.top), out.left = unit_cols(w.outer.left);
  out.height = unit_rows(w.outer.height()), out.width = unit_cols(w.outer.width());
  out.hidden = w.state == kHidden;
  return true;
}

}  // namespace telun::screen
