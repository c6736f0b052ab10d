// tty_frame.h — what the terminal shows, cell by cell, and the output that brings the terminal
// from one frame to the next.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal_view.h"
#include "platform/tty/tty_colors.h"

namespace telun::platform {

struct TtyFrame {
  int columns = 0, rows = 0;
  std::vector<TtyCell> cells;  // rows × columns
  TtyCell& at(int row, int column) { return cells[static_cast<std::size_t>(row) * columns + column]; }
};

// The part of the screen a terminal of `columns` × `rows` cells shows (its top left).
TtyFrame frame_of(const TtyScreen& screen, int columns, int rows);

// A message box over the frame: the lines (UTF-8) in black on light grey, centred, with a
// blank line above and below and two cells each side, cut to the frame.
void draw_box(TtyFrame& frame, const std::vector<std::string>& lines);

// The output that turns the terminal from `shown` into `next`: positioned runs of the cells
// that differ, all of them when the sizes differ. `shown` becomes `next`.
std::string paint_changes(TtyFrame& shown, const TtyFrame& next, TtyColorMode mode);

// The cursor movement to a cell (0-based).
std::string move_to(int row, int column);

}  // namespace telun::platform
