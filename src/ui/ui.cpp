// ui.cpp — hands the language core the user interface's editors.
#include "ui/ui.h"

#include "input/key_codes.h"
#include "input/key_reader.h"
#include "lang/vm/interactive.h"
#include "ui/calculator.h"
#include "ui/dialog_statements.h"
#include "ui/field_statements.h"
#include "ui/menu_statements.h"
#include "ui/picker_statements.h"
#include "ui/prompt_line.h"

namespace telun::ui {

// Plugs the interface into the language: prompts are edited by edit_prompt_line, F10 is bound
// globally to the calculator, and the menu, dialog, picker and field statement tables are opened
// in that order, which gives their keywords handlers.
void open_user_interface() {
  lang::set_line_editor(edit_prompt_line);
  input::reader_hooks().global_keys[input::kF10] = expression_calculator;
  for (const lang::Tables& t : {menu_statement_tables(), dialog_statement_tables(), picker_statement_tables(),
                                field_statement_tables()})
    lang::open_tables(t);
}

}  // namespace telun::ui
