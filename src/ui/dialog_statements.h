// dialog_statements.h — the language's message box, question and calendar commands and
// functions (.messagebox, msg, kale, kalk, numk, txtk, logk).
#pragma once

#include "lang/vm/registry.h"

namespace telun::ui {

lang::Tables dialog_statement_tables();

}  // namespace telun::ui
