// screen_dump.h — the screen for hosts that do not show the canvas: the cells as text or as
// coloured cells for a terminal, and the canvas as PNG.
#pragma once

#include <string>

#include "platform/terminal_view.h"

namespace telun::screen {

// The cell buffer as UTF-8 text, one line per row, each ending in "\n", trailing blanks removed.
std::string dump_text();
// Brings a terminal host's copy of the cells (characters and colours) up to date after the
// canvas changed inside `dirty`: those cells only, or all of them when the screen's size or
// colour table changed since. Runs on the thread that draws, so it reads the screen safely.
void update_terminal_view(platform::TtyScreen& view, const platform::PixelRect& dirty);
// The canvas as a PNG picture (8-bit RGB, deflated through zlib); false when it cannot be written.
bool write_png(const std::string& path);

}  // namespace telun::screen
