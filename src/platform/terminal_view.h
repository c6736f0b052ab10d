// terminal_view.h — the character screen as a terminal shows it: what the screen hands a
// terminal host to draw.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host.h"

namespace telun::platform {

// What the terminal shows: one cell per character of the screen.
struct TtyCell {
  char32_t ch = ' ';
  std::uint32_t fg = 0xC0C0C0, bg = 0;  // 0xRRGGBB
  bool operator==(const TtyCell&) const = default;
};

struct TtyScreen {
  int columns = 0, rows = 0;
  int cell_width = 8, cell_height = 16;  // pixels, to place the caret
  std::vector<TtyCell> cells;            // rows × columns
  std::vector<std::uint32_t> palette;    // the canvas colour table the cells were taken with
};

// Brings the host's copy of the screen up to date after the canvas changed inside `dirty`.
// The host calls it from canvas_changed, on the thread that drew, under its draw lock: the
// screen is read only by the thread that writes it.
using TtyScreenUpdater = std::function<void(TtyScreen& view, const PixelRect& dirty)>;

}  // namespace telun::platform
