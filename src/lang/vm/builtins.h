// builtins.h — the built-in functions of expressions: installing them into the evaluator,
// their run-time settings, and the hooks through which they reach subsystems that own the
// screen, keys, dialogs, tables, printing, the debugger and the statement loop.
//
// An empty hook makes its functions raise run-time error 700 (not available), except where
// noted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/value/eval_hooks.h"
#include "lang/value/value.h"

namespace telun::lang {

struct BuiltinSettings {
  bool radian = false;   // .enable radian: sin, cos, tan take and asin, acos, atan give radians
};
BuiltinSettings& builtin_settings();

struct BuiltinHooks {
  // key(0): the code of a waiting key or 0; key(n): waits for a key and returns its code.
  std::function<int()> key_waiting;
  std::function<int()> wait_key;
  // call, gsb: runs one statement line (".call name()", ".gosub name") in a nested
  // statement loop and returns when it is done.
  std::function<void(std::string_view statement)> run_statement;
  // dbg(1) / dbg(0).
  std::function<void(bool on)> debugger;
  // prnt(item, width, letter): the print-list item formatter.
  std::function<std::string(const Value& item, int width, char letter)> format_item;
  // sum(text): the table sum; the hook also sets $strlen, $poc1 and $poc2.
  std::function<Num(std::string_view request)> table_sum;
  // msg, kale, kalk, numk, txtk, logk: the function's name and its evaluated arguments.
  std::function<Num(std::string_view function, const std::vector<Value>& args)> dialog;
  // A run-time error that is shown while the evaluation goes on (asin/acos out of range)
  // and the built-in messages (pw of a negative base). Empty: nothing is shown.
  std::function<void(int error, std::string_view detail)> report_error;
  std::function<void(int message)> show_message;
  // conv (to_internal false), cdpg: text converted between the internal code page in
  // force and code page `page` (0 and 6 stand for the internal one).
  std::function<std::string(std::string_view text, int page, bool to_internal)> convert_code_page;
  // up, lo: a character's case partner in the internal code page in force (the character
  // itself when it is no letter of that case). Empty: the fixed internal-set tables.
  std::function<unsigned char(unsigned char c, bool upper)> letter_case;
  // refr: redraws the screen now. Empty: nothing to do.
  std::function<void()> refresh_screen;
};
BuiltinHooks& builtin_hooks();

// The program's hot keys as hkey set them last (a negated code: the item was written with `-`).
std::vector<int>& hot_key_list();

// Evaluates the built-in function called name (nullopt when the name is not in the table;
// no argument is read then).
std::optional<Value> call_builtin(std::string_view name, ArgumentReader& args);

// Fills hooks.builtin with call_builtin.
void install_builtins(EvalHooks& hooks);

}  // namespace telun::lang
