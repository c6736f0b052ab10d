// interpreter_hooks.cpp — what the interpreter gives start-up and the evaluators.
#include "lang/vm/interpreter_hooks.h"

#include "lang/vm/dispatch.h"
#include "lang/value/eval_hooks.h"
#include "lang/vm/interactive.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/run_error.h"
#include "lang/value/variables.h"
#include "lang/value/system_vars.h"
#include "lang/compile/program_lookup.h"
#include "lang/compile/program_reader.h"
#include "lang/value/conditions.h"
#include "shell/config.h"
#include "shell/run_error.h"
#include "shell/startup.h"

namespace telun::lang {

// Connects the interpreter to start-up, the expression evaluator and the line reader by storing
// callbacks. Nothing runs here: the lambdas capture nothing and reach interpreter() and
// variables() only when called.
void install_interpreter() {
  shell::InterpreterHooks hooks;
  hooks.can_open = [](const std::string& name) { return Interpreter::can_open(name); };
  hooks.describe_search = [](const std::string& name) {
    return describe_program_search(name, shell::search_directories());
  };
  hooks.run_program = [](const std::string& line) {
    // Reset comes before the run, so that the program doesn't start on variables left by an
    // earlier one.
    variables().reset();
    interpreter().run_command_line(line);
  };
  hooks.run_interactive = [] {
    variables().reset();
    interpreter().run_interactive();
  };
  hooks.message_text = [](int number) { return message_text(number); };
  shell::set_interpreter_hooks(std::move(hooks));

  eval_hooks().call_subroutine = [](std::string_view name, ArgumentReader& args) {
    // Arguments are read in order until none is left, so a call without arguments passes an empty
    // vector.
    std::vector<Value> values;
    while (args.more()) values.push_back(args.any());
    return interpreter().call_from_expression(name, std::move(values));
  };
  install_reader_conditions();
}

void install_reader_conditions() {
  reader_hooks().evaluate_condition = [](std::string_view text) -> std::optional<bool> {
    try {
      return condition_holds(text);
    } catch (const RunError&) {
      // A condition that raises RunError gives nullopt, distinct from false; other exceptions
      // still reach the reader.
      return std::nullopt;
    }
  };
}

}  // namespace telun::lang
