// builtin_services.cpp — the interpreter's side of the built-in functions.
#include "lang/builtin_services.h"

#include <string>

#include "lang/builtins.h"
#include "lang/calendar_days.h"
#include "lang/dispatch.h"
#include "lang/interactive.h"
#include "lang/interpreter.h"
#include "lang/options.h"
#include "lang/run_error.h"
#include "lang/statement_text.h"
#include "platform/host.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

// A closed window reaches the key readers as Esc.
constexpr int kEscape = 27;

// The built-in messages the functions show (UTF-8).
const char* builtin_message(int number) {
  // Numbers without a text give null, which show_builtin_message turns into a generic line.
  switch (number) {
    case 111: return "Základ pw() záporný";
    default: return nullptr;
  }
}

void show_builtin_message(int number) {
  const char* text = builtin_message(number);
  platform::MessageBox box;
  box.caption = "WinTELUN";
  // Number 111 shows its own text; 112, which has none, shows "zpráva 112".
  box.text = text ? text : "zpráva " + std::to_string(number);
  box.icon = platform::MessageIcon::warning;
  platform::host().message_box(box);
}

// .setday file [+n]: the working-day calendar from a file; +n reads n yearly sets.
Outcome stmt_setday(Interpreter&, Statement& st) {
  // The whole rest of the statement belongs to .setday, so pos moves to the end and nothing is
  // left over to parse.
  std::string_view rest = rest_trimmed(st.text, st.pos);
  st.pos = st.text.size();
  int sets = 1;
  // The last + counts only with a blank before it, so "days+2" stays a file name.
  if (const std::size_t plus = rest.rfind('+'); plus != std::string_view::npos && plus > 0 && blank(rest[plus - 1])) {
    const std::string_view count = rest.substr(plus + 1);
    // At most three digits, so stoi cannot overflow. "days.txt +12" gives file "days.txt" and 12
    // sets; "days.txt +x" keeps the + in the name and one set.
    if (!count.empty() && count.size() <= 3 && count.find_first_not_of("0123456789") == std::string_view::npos) {
      sets = std::stoi(std::string(count));
      rest = rest_trimmed(rest.substr(0, plus), 0);
    }
  }
  load_working_calendar(os::host_path(os::internal_to_utf8(rest)), sets);
  return Outcome::next;
}

}  // namespace

void install_builtin_services() {
  BuiltinHooks& hooks = builtin_hooks();
  hooks.key_waiting = [] {
    const auto key = poll_key();
    // 0 means no key is waiting. Closed input must not look like that, or a program polling in a
    // loop would never end.
    return key ? static_cast<int>(*key) : input_closed() ? kEscape : 0;
  };
  hooks.wait_key = [] {
    const auto key = read_key();
    return key ? static_cast<int>(*key) : kEscape;
  };
  hooks.run_statement = [](std::string_view statement) { interpreter().run_statement_nested(statement); };
  hooks.report_error = [](int error, std::string_view detail) {
    report_warning(interpreter(), error, std::string(detail));
  };
  hooks.show_message = show_builtin_message;

  // The listener reports later changes only, so the present state of the option is copied first.
  builtin_settings().radian = run_options().is(opt_radian);
  add_option_listener([](int code, bool on) {
    if (code == opt_radian) builtin_settings().radian = on;
  });
  set_handler(2, 15, stmt_setday);
}

}  // namespace telun::lang
