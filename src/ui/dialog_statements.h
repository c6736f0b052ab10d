// dialog_statements.h — the language's message box, question and calendar commands and
// functions (.messagebox, msg, kale, kalk, numk, txtk, logk).
#pragma once

namespace telun::ui {

void register_dialog_statements();

}  // namespace telun::ui
