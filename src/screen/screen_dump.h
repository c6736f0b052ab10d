// screen_dump.h — the screen for hosts that do not show the canvas: the cells as text or as
// coloured cells for a terminal, and the canvas as PNG.
#pragma once

#include <string>

#include "platform/terminal_view.h"

namespace telun::screen {

// The cell buffer as UTF-8 text, one line per row, each ending in "\n", trailing blanks removed.
std::string dump_text();
// The cells with their characters and colours, as the terminal host shows them.
platform::TtyScreen terminal_view();
// The canvas as a PNG picture (8-bit RGB, deflated through zlib); false when it cannot be written.
bool write_png(const std::string& path);

}  // namespace telun::screen
