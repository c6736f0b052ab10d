// grid_browser.h — the grid browser: a table as rows and columns on the character screen,
// run by `%grd` with its option line and its table-and-layout line.
#pragma once

#include <string>

#include "data/views/grid_options.h"

namespace telun::data::views {

struct GridCall {
  GridOptions options;
  GridTarget target;
  std::string heading;  // internal text; "" takes the layout's, else the table's name
};

// The file that printing, the preview and the screen print write until a printer is chosen.
inline constexpr const char* kGridPrintFile = "grd.lst";

// Runs the browser until the user leaves it; returns the key that ended it (0 when the
// window was closed).
unsigned run_grid(const GridCall& call);

}  // namespace telun::data::views
