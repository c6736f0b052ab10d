// picker_statements.h — the language's pickers: .getdisk, .getdir and its variants, .getfile,
// the shell commands cd+ cd- cd= cd#, and the clipboard commands.
#pragma once

#include "lang/vm/registry.h"

namespace telun::ui {

lang::Tables picker_statement_tables();

}  // namespace telun::ui
