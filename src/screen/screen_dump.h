// screen_dump.h — the headless host's end-of-run outputs: the cells as text, the canvas as PNG.
#pragma once

#include <string>

namespace telun::screen {

// The cell buffer as UTF-8 text, one line per row, each ending in "\n", trailing blanks removed.
std::string dump_text();
// The canvas as a PNG picture (8-bit RGB, deflated through zlib); false when it cannot be written.
bool write_png(const std::string& path);

}  // namespace telun::screen
