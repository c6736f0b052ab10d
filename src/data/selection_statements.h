// selection_statements.h — the count block over a table (.bco ... .eco with .se(, .sb( and
// .co( lines) and the table sum function sum(.
#pragma once

namespace telun::data {

void register_selection_statements();

}  // namespace telun::data
