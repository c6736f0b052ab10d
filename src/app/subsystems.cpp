// subsystems.cpp — the one place that opens every subsystem's tables and wires the hooks
// that are left.
#include "app/subsystems.h"

#include "data/computed_items.h"
#include "data/modules/data_modules.h"
#include "data/table_info.h"
#include "data/selection_statements.h"
#include "data/table_statements.h"
#include "data/views/grid_module.h"
#include "data/views/form_statements.h"
#include "input/key_reader.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/interactive.h"
#include "input/statements/key_statements.h"
#include "lang/value/number.h"
#include "screen/screen_statements.h"
#include "lib/families.h"
#include "screen/screen.h"
#include "screen/screen_context.h"
#include "screen/screen_dump.h"
#include "shell/startup.h"
#include "ui/ui.h"

namespace telun::app {
namespace {

// The number format of the evaluators, from the configuration.
void wire_values() {
  shell::RunHooks run;
  run.configured = [](const shell::RunConfig& config) {
    lang::set_number_format(config.precision, config.floating_point);
  };
  shell::add_run_hooks(std::move(run));
}

// The character screen: set up after configuration, dumped at the end of a headless run.
void wire_screen() {
  shell::RunHooks run;
  run.start_screen = [](const shell::RunConfig& config) {
    screen::init_screen(config);
    return true;
  };
  shell::add_run_hooks(std::move(run));
  entry_hooks().screen_text = screen::dump_text;
  entry_hooks().tty_screen = screen::update_terminal_view;
  entry_hooks().write_png = screen::write_png;
  input::reader_hooks().client_area = [](int width, int height) {
    screen::set_client_area(screen::screen_context(0), width, height);
  };
}

// Every subsystem's statements, functions and the hooks it fills, lowest layer first.
constexpr void (*kOpenTables[])() = {
    lang::open_statement_machine,  // control flow, input, options, libraries, macros, scopes, settings
    lang::open_screen_statements,  // text output, windows, frames, fonts
    lang::open_library_families,   // files, shell commands and tools, text, dates, built-in functions
    ui::open_user_interface,       // menus, choice lists, the line editor
    lang::register_key_statements, // keys, mouse, macros, key settings
    lang::install_key_services,    // the key reader's accents, pick list and global keys
    data::install_computed_items,  // computed items of table structures
    data::register_table_statements,  // table access: tables, records, locks
    data::register_selection_statements,  // count blocks and table sums over record conditions
    data::modules::open_data_modules,  // the module runner and the data modules
    data::views::open_grid_browser,   // the grid browser and its key sets
    data::views::open_form_statements,  // record forms
};

}  // namespace

EntryHooks& entry_hooks() {
  static EntryHooks hooks;
  return hooks;
}

void register_subsystems() {
  wire_values();
  wire_screen();
  for (const auto open : kOpenTables) open();
  entry_hooks().table_info = data::print_table_info;
  entry_hooks().interrupt = lang::request_break;
}

}  // namespace telun::app
