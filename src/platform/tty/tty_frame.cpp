// tty_frame.cpp — frames clipped to the terminal, message boxes over them, diff painting.
#include "platform/tty/tty_frame.h"

#include <algorithm>

#include "platform/os/text.h"

namespace telun::platform {
namespace {

constexpr std::uint32_t kBoxInk = 0x000000, kBoxPaper = 0xC0C0C0;

std::u32string decode(const std::string& utf8) {
  std::u32string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t before = pos;
    const char32_t cp = os::decode_utf8(utf8, pos);
    // Guarantees progress: if the decoder consumed nothing, one byte is skipped, or the loop would
    // never end.
    if (pos == before) ++pos;
    // An undecodable sequence still takes one place, as a question mark.
    out += cp == 0xFFFFFFFF ? U'?' : cp;
  }
  return out;
}

}  // namespace

TtyFrame frame_of(const TtyScreen& screen, int columns, int rows) {
  TtyFrame frame;
  // A negative size becomes 0 and yields an empty frame.
  frame.columns = std::max(0, std::min(screen.columns, columns));
  frame.rows = std::max(0, std::min(screen.rows, rows));
  frame.cells.resize(static_cast<std::size_t>(frame.columns) * frame.rows);
  for (int r = 0; r < frame.rows; ++r) {
    // The two grids have different row lengths: the source advances by screen.columns and the
    // target by frame.columns. The cells must therefore really number rows × columns.
    const auto from = screen.cells.begin() + static_cast<std::ptrdiff_t>(r) * screen.columns;
    std::copy(from, from + frame.columns, frame.cells.begin() + static_cast<std::ptrdiff_t>(r) * frame.columns);
  }
  return frame;
}

void draw_box(TtyFrame& frame, const std::vector<std::string>& lines) {
  std::vector<std::u32string> text;
  std::size_t width = 0;
  for (const auto& l : lines) {
    text.push_back(decode(l));
    width = std::max(width, text.back().size());
  }
  // Width is counted in code points, one cell each. A longest line of 10 gives a box 14 wide,
  // which starts at column 33 of 80.
  const int w = std::min(static_cast<int>(width) + 4, frame.columns);
  const int h = std::min(static_cast<int>(text.size()) + 2, frame.rows);
  const int top = (frame.rows - h) / 2, left = (frame.columns - w) / 2;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // Shifts box coordinates to text coordinates. The margins fall outside the text and stay
      // blanks, which cover what was underneath.
      const int line = r - 1, at = c - 2;
      char32_t ch = U' ';
      if (line >= 0 && line < static_cast<int>(text.size()) && at >= 0 && at < static_cast<int>(text[line].size()))
        ch = text[line][at];
      frame.at(top + r, left + c) = TtyCell{ch, kBoxInk, kBoxPaper};
    }
}

// Terminal positions count from 1, so cell (0, 0) gives "1;1".
std::string move_to(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

std::string paint_changes(TtyFrame& shown, const TtyFrame& next, TtyColorMode mode) {
  // When the sizes differ, shown.cells is not indexed at all, since its layout no longer matches.
  // TtyHost::paint empties shown_ to force this after clearing the screen.
  const bool whole = shown.columns != next.columns || shown.rows != next.rows;
  std::string out;
  // The terminal's colours are not carried over between calls, so the first cell written sets
  // them; later cells do so only on a change.
  bool colors_known = false;
  std::uint32_t fg = 0, bg = 0;
  for (int r = 0; r < next.rows; ++r) {
    // Reset for each row, so the first changed cell of a row is positioned explicitly and nothing
    // depends on the terminal wrapping lines.
    int next_col = -1;
    for (int c = 0; c < next.columns; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * next.columns + c;
      const TtyCell& cell = next.cells[i];
      if (!whole && cell == shown.cells[i]) continue;
      if (next_col != c) out += move_to(r, c);
      if (!colors_known || cell.fg != fg || cell.bg != bg) {
        out += color_sequence(cell.fg, cell.bg, mode);
        fg = cell.fg, bg = cell.bg, colors_known = true;
      }
      // A control character would act on the terminal instead of filling a cell and put the column
      // count out, so a blank is sent.
      os::append_utf8(out, cell.ch < 0x20 ? U' ' : cell.ch);
      next_col = c + 1;
    }
  }
  shown = next;
  return out;
}

}  // namespace telun::platform
