// families.cpp — opens every family of the library folder.
#include "lib/families.h"

#include "lang/vm/builtins.h"
#include "lang/vm/interpreter.h"
#include "lib/builtin_functions.h"
#include "lib/calendar_days.h"
#include "lib/thread_blocks.h"
#include "lib/user_files.h"
#include "lib/varsave.h"
#include "screen/charset.h"
#include "screen/commands.h"

namespace telun::lang {

// Registers the statement and function tables of the library and connects its hooks to the screen
// code. The tables are opened on each call, the listener and hooks are set up once. Until this has
// run, conv and cdpg have no converter from here.
void open_library_families() {
  for (const Tables& t : {user_file_tables(), shell_command_tables(), file_test_tables(), text_command_tables(),
                          binary_file_tables(), shell_tool_tables(), calendar_tables(), variable_file_tables(),
                          builtin_function_tables(), threads::thread_block_tables(),
                          threads::async_module_tables()})
    open_tables(t);
  // The static initialiser runs on the first call only, so the level-end listener is not added
  // twice.
  static const bool listening = [] {
    add_level_end_listener(close_user_files_of_level);
    // conv/cdpg, up/lo and refr reach the screen's code pages, letter classes and redraw.
    auto& hooks = builtin_hooks();
    hooks.convert_code_page = [](std::string_view text, int page, bool to_internal) {
      const int internal = screen::internal_code_page();
      // Both internal page numbers stand for the page currently in use.
      if (page == screen::kCodePageInternal || page == screen::kCodePageInternalSource) page = internal;
      std::string out(text);
      // Converts the copy in place, so the text keeps its length in bytes.
      screen::convert_text(reinterpret_cast<unsigned char*>(out.data()), out.size(), to_internal ? page : internal,
                           to_internal ? internal : page);
      return out;
    };
    hooks.letter_case = [](unsigned char c, bool upper) {
      return screen::convert_char(c, screen::kCodePageInternal, upper ? screen::kOpUpper : screen::kOpLower);
    };
    hooks.refresh_screen = screen::cmd_refresh;
    return true;
  }();
  (void)listening;
}

}  // namespace telun::lang
