// dialog_statements.cpp — .messagebox and the dialog functions msg, kale, kalk, numk, txtk
// and logk. Their forms are in docs/language.md.
#include "ui/dialog_statements.h"

#include "input/onscreen_keys.h"
#include "lang/compile/statement_text.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "lang/vm/builtin_args.h"
#include "lang/vm/builtins.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/registry.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/statement_args.h"
#include "platform/host.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "screen/screen_args.h"
#include "shell/run_error.h"
#include "ui/calculator.h"
#include "ui/dialogs.h"

namespace telun::ui {
namespace {

using lang::Interpreter;
using lang::Outcome;
using lang::Statement;
using lang::Value;

std::int64_t number_of(const std::vector<Value>& args, std::size_t i, std::int64_t fallback = 0) {
  return i < args.size() && args[i].is_number() ? lang::integer_part(args[i].num) : fallback;
}
std::string text_of(const std::vector<Value>& args, std::size_t i) {
  return i < args.size() && args[i].is_string() ? args[i].text : std::string();
}

// A pixel position of the functions as a screen cell (0: the default place).
int cell_of(std::int64_t pixels, bool vertical) {
  if (pixels <= 0) return -1;
  const screen::Screen& s = screen::screen();
  return static_cast<int>(pixels / std::max(1, vertical ? s.unit_h : s.unit_w));
}

lang::Num dialog(std::string_view function, const std::vector<Value>& args) {
  if (function == "msg")
    return lang::Num::integer(message_box(text_of(args, 0), text_of(args, 1), static_cast<int>(number_of(args, 2, 1)),
                                          static_cast<int>(number_of(args, 3, 1)),
                                          static_cast<int>(number_of(args, 4, 1))));
  if (function == "kale")
    return lang::Num::integer(calendar(cell_of(number_of(args, 1), true), cell_of(number_of(args, 0), false),
                                       number_of(args, 2)));
  // kalk, numk, txtk and logk act only while the picture toolbar is shown (the desktop
  // window's); elsewhere, and with n = 0 for the last three, they give 0.
  const bool toolbar = platform::host().name() == "qt";
  if (!toolbar) return lang::Num::integer(0);
  const int row = cell_of(number_of(args, 1), true), col = cell_of(number_of(args, 0), false);
  if (function == "kalk") return lang::Num::real_value(button_calculator(row, col, 0), 2);
  if (number_of(args, 2) == 0) return lang::Num::integer(0);
  if (function == "numk") input::show_onscreen_keypad(row, col, 1);
  if (function == "txtk") input::show_onscreen_keyboard(row, col, 1);
  if (function == "logk") return lang::Num::integer(ask_yes_no_escape(os::utf8_to_internal("Ano / Ne ?"), {}));
  return lang::Num::integer(0);
}

// .messagebox caption, text[, icon[, buttons[, default]]]: $stav gets the button chosen.
Outcome stmt_messagebox(Interpreter&, Statement& st) {
  const std::string caption = lang::string_arg(st);
  if (!lang::comma(st)) raise_error(kErrBadArguments);
  const std::string text = lang::string_arg(st);
  int numbers[3] = {1, 1, 1};
  for (int& n : numbers) {
    if (!lang::comma(st)) break;
    n = lang::number_arg(st);
  }
  lang::variables().store_number("$stav", lang::Num::integer(message_box(caption, text, numbers[0], numbers[1], numbers[2])));
  return Outcome::next;
}

constexpr lang::StatementEntry kStatements[] = {
    {lang::Kw::messagebox, stmt_messagebox},
};

void setup() {
  lang::builtin_hooks().dialog = dialog;
}

}  // namespace

lang::Tables dialog_statement_tables() { return {.statements = kStatements, .setup = setup}; }

}  // namespace telun::ui
