// grid_module.h — the browser's entry for the statement machine.
#pragma once

#include <string>
#include <vector>

#include "data/views/grid_browser.h"

namespace telun::data::views {

// The call from the module's parameter lines: the option line, the table-and-layout line
// and, when the options ask for it, the heading line.
GridCall grid_call_of(const std::vector<std::string>& lines);

// Opens `%grd` and the key statements .grdmenset ... .grdshiftset.
void open_grid_browser();

}  // namespace telun::data::views
