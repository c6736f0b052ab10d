// families.cpp — opens every family of the library folder.
#include "lib/families.h"

#include "lang/vm/interpreter.h"
#include "lib/builtin_functions.h"
#include "lib/calendar_days.h"
#include "lib/user_files.h"
#include "lib/varsave.h"

namespace telun::lang {

void open_library_families() {
  register_user_files();
  register_shell_commands();
  register_file_tests();
  register_text_commands();
  register_binary_files();
  register_shell_tools();
  register_calendar_statements();
  register_variable_file_statements();
  register_builtin_functions();
  add_level_end_listener(close_user_files_of_level);
}

}  // namespace telun::lang
