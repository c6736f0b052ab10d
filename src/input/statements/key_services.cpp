// key_services.cpp — what the key reader asks of the screen, the choice lists and the
// interpreter: accented letters and their pick list, the global keys that draw, the
// program's own keys, the key settings at start.
#include <algorithm>
#include <cstdio>

#include "input/composition.h"
#include "input/key_codes.h"
#include "input/key_queue.h"
#include "input/key_reader.h"
#include "input/key_settings.h"
#include "input/keyboard_macros.h"
#include "input/onscreen_keys.h"
#include "input/statements/key_statements.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/macros.h"
#include "platform/host.h"
#include "platform/os/text.h"
#include "screen/charset.h"
#include "screen/commands.h"
#include "screen/screen.h"
#include "screen/windows.h"
#include "shell/startup.h"
#include "ui/choice_list.h"

namespace telun::lang {
namespace {

// A framed window of text lines at (top, left), moved to stay on the screen; closed by
// close_text_window.
int open_text_window(const std::vector<std::string>& lines, int top, int left, const std::string& title) {
  int width = static_cast<int>(title.size()) + 4;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()) + 2);
  const int height = static_cast<int>(lines.size()) + 2;
  const int rows = screen::screen().rows, columns = screen::screen().columns;
  screen::OknoArgs a;
  a.top = std::clamp(top, 0, std::max(0, rows - height));
  a.left = std::clamp(left, 0, std::max(0, columns - width));
  a.height = height;
  a.width = width;
  a.title = title;
  const int n = screen::cmd_okno(a);
  for (std::size_t i = 0; i < lines.size(); ++i) screen::cmd_xyz(static_cast<int>(i), 0, lines[i], false, true);
  screen::cmd_refresh();
  return n;
}

// Ctrl+W: the programs called, outermost first, until a key.
bool show_nesting() {
  Interpreter& in = interpreter();
  std::vector<std::string> lines;
  for (const ProgramLevel& level : in.levels)
    if (level.program) lines.push_back(level.program->name());
  lines.push_back(os::utf8_to_internal("Konec - stiskni cokoliv"));
  const int n = open_text_window(lines, 2, 2, os::utf8_to_internal("Hierarchie zanoření"));
  input::wait_key();
  if (n >= 0) screen::cmd_remwin(n);
  return true;
}

// Pause and a letter: the letter's variants in a choice list at the writing position.
std::optional<char32_t> pick_variant(const std::u32string& variants) {
  ui::ChoiceHeader header;
  const screen::CaretState& caret = screen::caret();
  header.row = caret.y / std::max(1, screen::screen().unit_h);
  header.col = caret.x / std::max(1, screen::screen().unit_w);
  const ui::ChoiceResult r = ui::choose_from_list(header, static_cast<int>(variants.size()), [&](int i) {
    std::string utf8;
    os::append_utf8(utf8, variants[static_cast<std::size_t>(i)]);
    return " " + os::utf8_to_internal(utf8, true) + " ";
  });
  if (r.chosen < 1) return std::nullopt;
  return variants[static_cast<std::size_t>(r.chosen - 1)];
}

// Ctrl+A: the mouse position on the top line, "row:column" in cells and in pixels, followed
// until Ctrl+A or Esc.
bool position_ruler() {
  screen::OknoArgs a;
  a.height = 1;
  a.width = 17;
  a.frame = 0;
  const int n = screen::cmd_okno(a);
  for (;;) {
    int x = 0, y = 0;
    input::mouse_position(x, y);
    char text[32];
    std::snprintf(text, sizeof text, "%03d:%03d %04d:%04d", y / std::max(1, screen::screen().unit_h) % 1000,
                  x / std::max(1, screen::screen().unit_w) % 1000, y % 10000, x % 10000);
    screen::cmd_xyz(0, 0, text, false, true);
    screen::cmd_refresh();
    const auto key = input::wait_key(std::chrono::milliseconds(100));
    if (key ? (*key == input::kCtrlA || *key == input::kEscape) : input::input_closed()) break;
  }
  if (n >= 0) screen::cmd_remwin(n);
  return true;
}

// A Polish or French layout rebuilds the character tables in their keyboard variant; another
// layout (Russian has no variant of its own) rebuilds them for the code page set before.
void switch_keyboard_tables(int variant) {
  static int before = -1;
  const int wanted = variant == 0x415 ? screen::kVariantPolish : variant == 0x40C ? screen::kVariantFrench : -1;
  if (wanted >= 0) {
    if (before < 0) before = screen::code_page_setting();
    screen::set_code_page(wanted);
  } else if (before >= 0) {
    screen::set_code_page(before);
    before = -1;
  }
}

}  // namespace

void install_key_services() {
  input::composition_hooks().pick_variant = pick_variant;
  input::composition_hooks().accent_form = [](unsigned char letter, int form) {
    return screen::accent_variant(letter, form);
  };
  input::ReaderHooks& hooks = input::reader_hooks();
  hooks.pass_through = [](std::uint32_t key) {
    const auto& own = own_keys();
    return std::find(own.begin(), own.end(), static_cast<int>(key)) != own.end();
  };
  hooks.global_keys[input::kF9] = [] {
    screen::uncover_screen([] { input::wait_key(); });
    return true;
  };
  hooks.global_keys[input::kCtrlW] = show_nesting;
  hooks.global_keys[input::kCtrlA] = position_ruler;
  hooks.layout_name = [] { return platform::host().keyboard_layout(); };
  hooks.show_keyboard_letter = [](char letter) { screen::cmd_xyzn(std::string(1, letter), true); };
  hooks.set_layout_variant = switch_keyboard_tables;
  input::macro_player().show_text = [](std::string_view text) {
    screen::cmd_xyz(std::max(0, screen::screen().rows - 1), 0, text, false, true);
  };
  input::onscreen_hooks().show = [](const std::vector<std::string>& rows, int row, int col) {
    open_text_window(rows, row, col, {});
  };
  shell::RunHooks run;
  run.configured = [](const shell::RunConfig& config) { input::install_key_settings(config.function_keys); };
  shell::add_run_hooks(std::move(run));
}

}  // namespace telun::lang
