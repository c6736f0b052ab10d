// form_run.h — a record form running over an open table: one record at a time as labelled
// items, paging, writing through the write guard, new records, deleting and restoring, a
// condition, and the items' hooks.
#pragma once

#include <string>

#include "data/views/form_definition.h"

namespace telun::data::views {

struct Form {
  std::string table;         // the table variable
  std::string title;         // internal code page
  std::string global_text;   // the global condition with its parentheses ("" none)
  std::string user_text;     // the user's condition, kept from one run to the next
  FormDefinition definition;
  bool running = false;      // shown now: a hook may not define or run it again
};

// Checks that every item names a field of the form's table: error 100 for one that does not.
void check_form_items(const Form& form);

struct FormOutcome {
  unsigned last_key = 0;  // the key that ended the form
  int writes = 0;         // records written, deleted or restored
};

// Runs the form until Konec (Esc), or at once after "Nejsou žádné věty!" when there is no
// record to show and none may be added.
FormOutcome run_form(Form& form);

}  // namespace telun::data::views
