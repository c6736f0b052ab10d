// picker_statements.h — the language's pickers: .getdisk, .getdir and its variants, .getfile,
// the shell commands cd+ cd- cd= cd#, and the clipboard commands.
#pragma once

namespace telun::ui {

void register_picker_statements();

}  // namespace telun::ui
