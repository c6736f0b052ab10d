// subsystems.cpp — the one place that opens every subsystem's tables and wires the hooks
// that are left.
#include "app/subsystems.h"

#include "data/computed_items.h"
#include "data/table_info.h"
#include "lang/vm/builtin_services.h"
#include "lang/vm/builtins.h"
#include "lang/vm/dispatch.h"
#include "lang/value/eval_hooks.h"
#include "lang/vm/interactive.h"
#include "lang/vm/interpreter_hooks.h"
#include "lang/value/number.h"
#include "screen/screen_statements.h"
#include "lib/families.h"
#include "screen/charset.h"
#include "screen/commands.h"
#include "screen/screen.h"
#include "screen/screen_dump.h"
#include "shell/config.h"
#include "shell/startup.h"
#include "ui/ui.h"

namespace telun::app {
namespace {

// Numbers and the init file's colours for the evaluators.
void wire_values() {
  shell::RunHooks run;
  run.configured = [](const shell::RunConfig& config) {
    lang::set_number_format(config.precision, config.floating_point);
  };
  shell::add_run_hooks(std::move(run));
  auto& hooks = lang::eval_hooks();
  hooks.color_slot = [](int slot) {
    const auto& colors = shell::config().colors;
    return slot >= 0 && slot < static_cast<int>(colors.size()) ? colors[slot] : 0;
  };
  hooks.palette = [](int slot) {
    std::array<int, 7> out{};
    const auto& palette = shell::config().palette;
    if (slot < 0 || slot >= static_cast<int>(palette.size())) return out;
    for (int i = 0; i < 6; ++i) out[i] = palette[slot].rgb[i];
    out[6] = palette[slot].extra;
    return out;
  };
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
}

// Built-in functions: the interpreter's services and the screen's code pages and redraw.
void wire_builtins() {
  lang::install_builtins(lang::eval_hooks());
  lang::install_builtin_services();
  auto& hooks = lang::builtin_hooks();
  hooks.convert_code_page = [](std::string_view text, int from, int to) {
    std::string out(text);
    screen::convert_text(reinterpret_cast<unsigned char*>(out.data()), out.size(), from, to);
    return out;
  };
  hooks.refresh_screen = screen::cmd_refresh;
}

// Every subsystem's statements and functions, lowest layer first.
constexpr void (*kOpenTables[])() = {
    lang::open_statement_machine,  // control flow, input, options, libraries, macros, scopes, settings
    lang::open_screen_statements,  // text output, windows, frames, fonts
    lang::open_library_families,   // files, shell commands and tools, text, dates, built-in functions
    ui::open_user_interface,       // menus, choice lists, the line editor
};

}  // namespace

EntryHooks& entry_hooks() {
  static EntryHooks hooks;
  return hooks;
}

void register_subsystems() {
  wire_values();
  wire_screen();
  lang::install_interpreter();
  for (const auto open : kOpenTables) open();
  wire_builtins();
  entry_hooks().table_info = data::print_table_info;
  entry_hooks().interrupt = lang::request_break;
  data::install_computed_items();
}

}  // namespace telun::app
