// refresh.cpp — scrolling, dirty rectangles, batched drawing and the caret.
#include <algorithm>

#include "platform/host.h"
#include "screen/screen.h"
#include "screen/screen_context.h"
#include "screen/windows.h"

namespace telun::screen {
namespace {

// Keeps the host's picture in step with the canvas and the cell buffer. Scrolling moves pixels and
// cells together, clears the freed strip and reports the changed rectangle; inside a batch such
// rectangles are merged and reported once when the outermost batch ends. The caret's position,
// size and shape live in the state returned here, and it stays hidden while a batch is open. Calls
// to begin_batch and end_batch must therefore be paired.
CaretState& caret_state() {
  static CaretState c;
  return c;
}

// Cells as code points, for hosts that draw text.
void show_caret() {
  CaretState& c = caret_state();
  platform::Caret out;
  // Shape 32 means no caret.
  if (c.shape != 32 && screen().batch_depth == 0) {
    out.shape = c.shape == 0 ? platform::CaretShape::block
              : c.shape == 4 ? platform::CaretShape::half_block
              : c.shape == 7 ? platform::CaretShape::vertical_bar
                             : platform::CaretShape::underline;
    out.x = c.x, out.y = c.y, out.width = c.width, out.height = c.height;
  }
  // Remembered so that begin_batch asks the host to hide the caret only when one is showing.
  c.visible = out.shape != platform::CaretShape::hidden;
  platform::host().set_caret(out);
}

// Window-font mode: the cells of the text that starts inside a pixel rectangle.
void clear_cells(int left, int top, int width, int height, Cell value) {
  Screen& s = screen();
  // The start rounds down and the end rounds up, so cells only partly inside the rectangle are
  // visited too.
  const int c0 = std::max(0, left / s.cell_w), c1 = std::min<int>(s.columns, (left + width + s.cell_w - 1) / s.cell_w);
  const int r0 = std::max(0, top / s.cell_h), r1 = std::min<int>(s.rows, (top + height + s.cell_h - 1) / s.cell_h);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * s.columns + c;
      if (r * s.cell_h + s.fine_offsets[i] < top) continue;  // text that starts above the rectangle
      s.cells()[i] = value;
      s.fine_offsets[i] = 0;
    }
}

// Window-font mode: each cell of the columns c0..c1 and rows r0..r1 goes where its text's
// exact top (row and offset within it) lands after moving up by `lines` pixels.
void move_fine_cells(int c0, int c1, int r0, int r1, int lines) {
  Screen& s = screen();
  if (lines == 0 || c1 <= c0 || r1 <= r0) return;
  const int columns = s.columns;
  Cell* cells = s.cells();
  // Source and target ranges overlap, so the result is collected here first and copied back
  // afterwards.
  std::vector<Cell> moved(static_cast<std::size_t>(r1 - r0) * (c1 - c0));
  std::vector<std::uint8_t> offsets(moved.size(), 0);
  std::vector<bool> taken(moved.size(), false);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const std::size_t from = static_cast<std::size_t>(r) * columns + c;
      // With 8-pixel cells, text in row 3 at offset 5 moved up by 10 has its top at 24 + 5 - 10 =
      // 19, which is row 2, offset 3.
      const int y = r * s.cell_h + s.fine_offsets[from] - lines;
      // Tested first because integer division would turn a small negative y into row 0.
      const int to_row = y >= 0 ? y / s.cell_h : -1;
      if (to_row < r0 || to_row >= r1) continue;
      const std::size_t to = static_cast<std::size_t>(to_row - r0) * (c1 - c0) + (c - c0);
      // Two source cells can land in one target. Apart from this case, the later one wins.
      if (taken[to] && cells[from].character == ' ') continue;  // a blank does not cover text
      moved[to] = cells[from], offsets[to] = static_cast<std::uint8_t>(y - to_row * s.cell_h), taken[to] = true;
    }
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const std::size_t i = static_cast<std::size_t>(r - r0) * (c1 - c0) + (c - c0), at = static_cast<std::size_t>(r) * columns + c;
      if (!taken[i]) continue;  // the freed part is cleared next
      cells[at] = moved[i], s.fine_offsets[at] = offsets[i];
    }
}

}  // namespace

// Clips the rectangle to the canvas, then merges it into the open batch or passes it to the host
// at once. Note the argument order: x, width, y, height.
void invalidate(int x, int width, int y, int height) {
  Screen& s = screen();
  if (s.canvas.empty()) return;
  platform::PixelRect r{x, y, width, height};
  // The part left of the canvas is taken off the width before x becomes 0.
  if (r.x < 0) r.width += r.x, r.x = 0;
  if (r.y < 0) r.height += r.y, r.y = 0;
  r.width = std::min(r.width, s.canvas.width() - r.x);
  r.height = std::min(r.height, s.canvas.height() - r.y);
  if (r.empty()) return;
  // A 4-bit canvas is reported in groups of eight columns: x 5 with width 6 becomes x 0 with width
  // 16.
  if (s.canvas.bits_per_pixel() == 4) {
    const int right = (r.x + r.width + 7) / 8 * 8;
    r.x = r.x / 8 * 8;
    r.width = std::min(right, s.canvas.width()) - r.x;
  }
  if (s.batch_depth > 0) {
    // The first rectangle is taken as it is; a union with the empty one would stretch it to the
    // origin.
    if (s.dirty.empty()) {
      s.dirty = r;
    } else {
      const int right = std::max(s.dirty.x + s.dirty.width, r.x + r.width);
      const int bottom = std::max(s.dirty.y + s.dirty.height, r.y + r.height);
      s.dirty.x = std::min(s.dirty.x, r.x), s.dirty.y = std::min(s.dirty.y, r.y);
      s.dirty.width = right - s.dirty.x, s.dirty.height = bottom - s.dirty.y;
    }
    return;
  }
  platform::host().canvas_changed(s.canvas.view(), r);
}

// Right and bottom are exclusive.
void invalidate_rect(int left, int right, int top, int bottom) { invalidate(left, right - left, top, bottom - top); }

void begin_batch() {
  Screen& s = screen();
  // Batches nest, and only the outermost one resets the dirty area and hides the caret.
  if (s.batch_depth++ == 0) {
    s.dirty = {};
    if (caret_state().visible) platform::host().set_caret({});
  }
}

void end_batch() {
  Screen& s = screen();
  // An end without a begin is ignored, so the depth can't go negative.
  if (s.batch_depth == 0) return;
  if (--s.batch_depth > 0) return;
  // A batch that marked nothing reports the whole canvas. The depth is already 0 here, so
  // invalidate reaches the host instead of collecting again.
  const platform::PixelRect r = s.dirty.empty() ? platform::PixelRect{0, 0, s.canvas.width(), s.canvas.height()} : s.dirty;
  s.dirty = {};
  invalidate(r.x, r.width, r.y, r.height);
  show_caret();
}

// Positive lines move the content up, negative ones down, and 0 clears the whole rectangle. Sizes
// are in pixels.
void scroll_rect(int top, int left, int height, int width, int lines, std::uint16_t attribute, char32_t fill) {
  Screen& s = screen();
  if (s.canvas.empty() || height <= 0 || width <= 0) return;
  if (std::abs(lines) >= height) lines = 0;  // everything moves out: clear it all
  s.canvas.move_rows(left, top, width, height, -lines);
  // Cells move by whole cell rows.
  const int columns = s.columns, c0 = std::max(0, left / s.cell_w);
  // Only cells wholly inside the right edge move, up to the column limit.
  const int c1 = std::min({columns, (left + width) / s.cell_w, c0 + kScrollMaxColumns});
  const int r0 = top / s.cell_h, r1 = std::min<int>(s.rows, (top + height) / s.cell_h);
  if (s.window_fonts) {
    move_fine_cells(c0, c1, r0, r1, lines);
  } else if (const int cell_lines = lines / s.cell_h; cell_lines != 0 && c1 > c0 && std::abs(cell_lines) < r1 - r0) {
    Cell* cells = s.cells();
    // Rows are copied in the direction of the move, top first when going up and bottom first when
    // going down, so no row is overwritten before it has been read.
    auto copy_row = [&](int to, int from) {
      std::copy(cells + static_cast<std::size_t>(from) * columns + c0, cells + static_cast<std::size_t>(from) * columns + c1,
                cells + static_cast<std::size_t>(to) * columns + c0);
    };
    if (cell_lines > 0)
      for (int r = r0; r + cell_lines < r1; ++r) copy_row(r, r + cell_lines);
    else
      for (int r = r1 - 1; r + cell_lines >= r0; --r) copy_row(r, r + cell_lines);
  }
  // Clear the freed part (everything when lines is 0).
  int clear_top = top, clear_height = height;
  // Moving up frees the bottom: top 32, height 160 and 16 lines clear from 176.
  if (lines > 0) clear_top = top + height - lines, clear_height = lines;
  if (lines < 0) clear_height = -lines;
  // Fills the exact pixel strip, including edges narrower than a cell that the blanks drawn below
  // don't count.
  s.canvas.fill(left, clear_top, width, clear_height, s.canvas.attribute_pixel(attribute, true));
  if (s.window_fonts) {
    clear_cells(left, clear_top, width, clear_height, Cell{cell_char_of(fill), attribute});
  } else {
    const int n = std::max(0, width / std::max(1, s.cell_w));
    std::vector<char32_t> blanks(static_cast<std::size_t>(n), fill);
    // Starts at the cell row containing clear_top, which may lie above it.
    for (int y = clear_top / s.cell_h * s.cell_h; y < clear_top + clear_height; y += s.cell_h)
      if (!blanks.empty()) draw_run(y, left, blanks.data(), n, attribute, width);
  }
  // The whole rectangle is reported, since the moved pixels changed as well as the cleared ones.
  invalidate(left, width, top, height);
}

void set_cursor(int row, int col) {
  const Screen& s = screen();
  set_caret_at(col * s.cell_w, row * s.cell_h);
}

namespace {
// The caret's size: a cell of the cell font in text mode, the window's font otherwise.
void size_caret(CaretState& c) {
  const Screen& s = screen();
  const Window& w = current_window();
  const int width = s.window_fonts ? std::max(1, w.advance) : s.cell_w;
  c.height = s.window_fonts ? std::max(1, w.line_height) : s.cell_h;
  // The shape is the number of eighths taken off the width: at 8 pixels, shape 0 is 8 wide, 4 is 4
  // and 7 is 1. The hidden shape gets 0.
  c.width = c.shape <= 7 ? (8 - c.shape) * width / 8 : 0;
}
}  // namespace

void set_caret_at(int x, int y) {
  const Screen& s = screen();
  CaretState& c = caret_state();
  // Text mode snaps the caret to the cell grid; window fonts keep the exact pixel.
  c.x = s.window_fonts ? x : x / std::max(1, s.cell_w) * s.cell_w;
  c.y = s.window_fonts ? y : y / std::max(1, s.cell_h) * s.cell_h;
  size_caret(c);
  // Needs the size computed just above. A hidden caret has width 0, so at least one pixel is asked
  // for to keep its position in view.
  scroll_into_view(screen_context(current_window().context), c.x, c.y, std::max(1, c.width), c.height);
  show_caret();
}

void set_cursor_shape(int shape) {
  CaretState& c = caret_state();
  c.shape = (shape >= 0 && shape <= 7) ? shape : 32;
  size_caret(c);
  show_caret();
}

const CaretState& caret() { return caret_state(); }

}  // namespace telun::screen
