// builtin_services.cpp — the interpreter's side of the built-in functions.
#include "lang/vm/builtin_services.h"

#include <string>

#include "lang/vm/builtins.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/interactive.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/options.h"
#include "lang/vm/run_error.h"
#include "lang/compile/statement_text.h"
#include "platform/host.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

// A closed window reaches the key readers as Esc.
constexpr int kEscape = 27;

// The built-in messages the functions show (UTF-8).
const char* builtin_message(int number) {
  switch (number) {
    case 111: return "Základ pw() záporný";
    default: return nullptr;
  }
}

void show_builtin_message(int number) {
  const char* text = builtin_message(number);
  platform::MessageBox box;
  box.caption = "WinTELUN";
  box.text = text ? text : "zpráva " + std::to_string(number);
  box.icon = platform::MessageIcon::warning;
  platform::host().message_box(box);
}

// .enable radian / .disable radian: the unit of the angle functions.
void radian_changed(bool on) { builtin_settings().radian = on; }
constexpr OptionEntry kOptions[] = {{Kw::option_radian, radian_changed}};

}  // namespace

void install_builtin_services() {
  BuiltinHooks& hooks = builtin_hooks();
  hooks.key_waiting = [] {
    const auto key = poll_key();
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

  open_tables({.options = kOptions});
}

}  // namespace telun::lang
