// key_statements.cpp — keyboard, keyboard macro and mouse statements.
#include "input/statements/key_statements.h"

#include <string>

#include "input/key_codes.h"
#include "input/key_names.h"
#include "input/key_queue.h"
#include "input/key_reader.h"
#include "input/key_settings.h"
#include "input/key_text.h"
#include "input/keyboard_file.h"
#include "input/keyboard_macros.h"
#include "input/mouse_keys.h"
#include "lang/compile/statement_text.h"
#include "lang/value/expr_value.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "lang/vm/builtin_args.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/registry.h"
#include "lang/vm/statement_args.h"
#include "platform/host.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "screen/screen_args.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// $key takes the character of a key (a blank for another key; a composed character outside
// the internal set as its base letter), $exstat its code.
void note_key(std::uint32_t key) {
  std::string text = input::key_text(key);
  if (text.size() > 1) text = std::string(1, static_cast<char>(os::unicode_to_internal(input::code_of(key))));
  set_system_text(sv_key, text.empty() ? std::string(" ") : text);
  set_system_int(sv_exstat, key);
}

std::string target_name(Statement& st) {
  skip_blanks(st.text, st.pos);
  std::string name = read_name(st.text, st.pos);
  if (name.empty()) raise_error(kErrBadArguments);
  return name;
}

std::string host_file(const std::string& internal_name) { return os::host_path(os::internal_to_utf8(internal_name)); }

// .pause: any key, without the global keys.
Outcome stmt_pause(Interpreter&, Statement&) {
  const auto key = input::wait_key();
  note_key(key.value_or(input::kEscape));
  return Outcome::next;
}

// .wait: a key through the key reader.
Outcome stmt_wait(Interpreter&, Statement&) {
  note_key(input::get_key());
  return Outcome::next;
}

// .wtest: a key typed already (taken), $exstat 0 when none.
Outcome stmt_wtest(Interpreter&, Statement&) {
  const std::uint32_t key = input::poll_key();
  if (key) note_key(key);
  else set_system_int(sv_exstat, input::input_closed() ? input::kEscape : 0);
  return Outcome::next;
}

// .getkey NAME: the code of the next key into a number variable.
Outcome stmt_getkey(Interpreter&, Statement& st) {
  const std::string name = target_name(st);
  const std::uint32_t key = input::get_key();
  note_key(key);
  variables().store_number(name, Num::integer(key));
  return Outcome::next;
}

// .gt NAME: the next key as text: a character as itself, another key by its display name
// (" Shift+F11"), a key without a name as its decimal code.
Outcome stmt_gt(Interpreter&, Statement& st) {
  const std::string name = target_name(st);
  const std::uint32_t key = input::get_key();
  note_key(key);
  std::string text = input::key_text(key);
  if (text.empty()) text = input::key_display_name(key);
  if (text.empty()) text = std::to_string(key);
  variables().store_string(name, text);
  return Outcome::next;
}

// .put $key A, B, ...: numbers are queued as key codes, strings as their characters; what
// the queue has no room for is lost. $exstat: the keys kept.
Outcome stmt_put_key(Interpreter&, Statement& st) {
  std::int64_t kept = 0;
  do {
    skip_blanks(st.text, st.pos);
    if (st.pos >= st.text.size()) raise_error(kErrBadArguments);
    const Value v = eval_value(st.text, st.pos);
    if (v.is_string()) {
      for (unsigned char c : v.text) kept += input::push_key(c) ? 1 : 0;
    } else {
      const std::int64_t code = integer_part(v.num);
      if (code <= 0 || code > 0xFFFFFFFFLL) raise_error(kErrBadArguments, std::to_string(code));
      kept += input::push_key(static_cast<std::uint32_t>(code)) ? 1 : 0;
    }
  } while (comma(st));
  set_system_int(sv_exstat, kept);
  return Outcome::next;
}

// .setr X: a string is typed, a number replayed as a key code, ahead of the keys queued.
Outcome stmt_setr(Interpreter&, Statement& st) {
  skip_blanks(st.text, st.pos);
  if (st.pos >= st.text.size()) raise_error(kErrBadArguments);
  const Value v = eval_value(st.text, st.pos);
  if (v.is_string()) {
    input::replay_text(v.text);
  } else {
    const std::int64_t code = integer_part(v.num);
    if (code <= 0 || code > 0xFFFF) raise_error(kErrBadArguments, std::to_string(code));
    input::replay_keys({static_cast<std::uint32_t>(code)});
  }
  return Outcome::next;
}

// .setkey SECTION POSITION CODE rebinds a key settings entry; .setkey "FILE" loads a
// keyboard file; .setkey time UNITS, CODE sets the key time-out; .setkey layout N switches
// the keyboard layout check.
Outcome stmt_setkey(Interpreter&, Statement& st) {
  skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && (st.text[st.pos] == '"' || st.text[st.pos] == static_cast<char>(0xAC))) {
    const std::string name = eval_string(st.text, st.pos);
    if (input::load_keyboard_file(host_file(name)) != 0) raise_error(kErrKeyboardFile, name);
    return Outcome::next;
  }
  const std::string section(take_word(st.text, st.pos));
  if (section == "time") {
    const int units = number_arg(st);
    comma(st);
    const int code = more(st) ? number_arg(st) : 0;
    input::set_key_timeout(units, static_cast<std::uint32_t>(code));
    return Outcome::next;
  }
  if (section == "layout") {
    input::set_layout_check(number_arg(st) != 0);
    return Outcome::next;
  }
  const std::int64_t position = integer_at(st.text, st.pos);
  comma(st);
  const std::int64_t code = integer_at(st.text, st.pos);
  if (position < 0 || !input::set_key_setting(section, static_cast<std::size_t>(position), static_cast<int>(code)))
    raise_error(kErrBadArguments, section + " " + std::to_string(position));
  return Outcome::next;
}

// .play FILE plays a keyboard macro file; .play +FILE records the keys read into FILE until
// Ctrl+A; .play alone stops both.
Outcome stmt_play(Interpreter&, Statement& st) {
  std::string name(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  if (name.empty()) {
    input::macro_player().stop();
    input::macro_recorder().stop();
    return Outcome::line_done;
  }
  if (name[0] == '+') {
    name.erase(0, 1);
    if (!input::macro_recorder().start(host_file(name))) raise_error(kErrFileNotFound, name);
    return Outcome::line_done;
  }
  std::string text;
  if (!os::read_file(host_file(name), text)) raise_error(kErrFileNotFound, name);
  input::macro_player().start(std::move(text));
  return Outcome::line_done;
}

// A number in lo..hi and the closing `)`; error 103 outside the range.
int ranged_paren_arg(Statement& st, int lo, int hi) {
  const int n = number_arg(st, stop_at_paren);
  close_paren(st);
  if (n < lo || n > hi) raise_error(kErrBadArguments, std::to_string(n));
  return n;
}

int cell_width() { return std::max(1, screen::screen().unit_w); }
int cell_height() { return std::max(1, screen::screen().unit_h); }

// .getmouse ROW, COL: the mouse's cell into two number variables; $exstat the buttons.
Outcome stmt_getmouse(Interpreter&, Statement& st) {
  const std::string row = target_name(st);
  comma(st);
  const std::string col = target_name(st);
  int x = 0, y = 0;
  input::mouse_position(x, y);
  variables().store_number(row, Num::integer(y / cell_height()));
  variables().store_number(col, Num::integer(x / cell_width()));
  set_system_int(sv_exstat, input::mouse_buttons());
  return Outcome::next;
}

// .putmouse(ROW, COL), .putmouseg(X, Y) in pixels, .putmouser(ROWS, COLS) relative: the
// position the run time keeps for the mouse (a host cannot move the pointer).
template <int Form>
Outcome stmt_putmouse(Interpreter&, Statement& st) {
  int a = 0, b = 0;
  position_args(st, a, b);
  close_paren(st);
  int x = 0, y = 0;
  input::mouse_position(x, y);
  if (Form == 0) input::set_mouse_position(b * cell_width(), a * cell_height());
  else if (Form == 1) input::set_mouse_position(a, b);
  else input::set_mouse_position(x + b * cell_width(), y + a * cell_height());
  return Outcome::next;
}

// .setmouse(N): the gesture table (0 program, 1 menu, 2 form and grid, 3 editor).
Outcome stmt_setmouse(Interpreter&, Statement& st) {
  const int n = ranged_paren_arg(st, 0, 3);
  input::set_gesture_context(static_cast<input::GestureContext>(n));
  input::clear_mouse_history();
  return Outcome::next;
}

// .mousevh(N): what a wheel step gives: 0 Up/Down, 1 the editor's 256/257, 2 258/259.
Outcome stmt_mousevh(Interpreter&, Statement& st) {
  const int n = ranged_paren_arg(st, 0, 2);
  input::set_wheel_mode(static_cast<input::WheelMode>(n));
  return Outcome::next;
}

// .setmcur(N): the mouse cursor (0 arrow, 1 wait, 2 text, 3 hand, 4 cross, 5 move).
Outcome stmt_setmcur(Interpreter&, Statement& st) {
  const int n = ranged_paren_arg(st, 0, 5);
  platform::host().set_mouse_cursor(static_cast<platform::MouseCursor>(n));
  return Outcome::next;
}

// .external_hotkey CODE: typing that key gives 7777; 0 clears it.
Outcome stmt_external_hotkey(Interpreter&, Statement& st) {
  const std::int64_t code = integer_at(st.text, st.pos);
  if (code < 0 || code > 0xFFFF) raise_error(kErrBadArguments, std::to_string(code));
  input::set_hot_key(static_cast<std::uint32_t>(code));
  return Outcome::next;
}

// mou, mour: mouse events give keys, or not.
template <bool On>
Outcome cmd_mouse_keys(Interpreter&, Statement& st) {
  input::set_mouse_keys(On);
  input::clear_mouse_history();
  return Outcome::line_done;
}

}  // namespace

namespace {

constexpr StatementEntry kKeyStatements[] = {
    {Kw::pause, stmt_pause},
    {Kw::wait, stmt_wait},
    {Kw::wtest, stmt_wtest},
    {Kw::gt, stmt_gt},
    {Kw::put_dollar_key, stmt_put_key},
    {Kw::setr, stmt_setr},
    {Kw::getkey, stmt_getkey},
    {Kw::setkey, stmt_setkey},
    {Kw::play, stmt_play},
    {Kw::setmouse, stmt_setmouse},
    {Kw::getmouse, stmt_getmouse},
    {Kw::setmcur, stmt_setmcur},
    {Kw::putmouse, stmt_putmouse<0>},
    {Kw::mousevh, stmt_mousevh},
    {Kw::putmouseg, stmt_putmouse<1>},
    {Kw::putmouser, stmt_putmouse<2>},
    {Kw::external_hotkey, stmt_external_hotkey},
    {Kw::shell_mou, cmd_mouse_keys<true>},
    {Kw::shell_mour, cmd_mouse_keys<false>},
};

}  // namespace

void register_key_statements() { open_tables({.statements = kKeyStatements}); }

}  // namespace telun::lang
