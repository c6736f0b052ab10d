// module_runner.h — the data modules (`%tri`, `%zuz`, ... and their one-line forms `tri^`):
// a table of handlers by module code that each module family fills, and the runner that
// the class-4 and class-5 lines, and background blocks, call.
//
// A module family declares its handlers and enters them from its open function:
//
//   constexpr ModuleEntry kModules[] = {{19, sort_module}, {25, select_module}};
//   void open_sort_modules() { register_modules(kModules); }
//
// Each call starts with fresh working state: a handler keeps nothing between calls. It reads
// its parameters in the order of its prompts through call.params; an empty first answer ends
// it (see module_parameters.h).
#pragma once

#include <span>
#include <string_view>

#include "data/modules/module_parameters.h"

namespace telun::lang {
class Interpreter;
}

namespace telun::data::modules {

inline constexpr int kLastModuleCode = 45;

struct ModuleCall {
  int code = 0;
  std::string_view call_text;  // the call line after the keyword (a one-line call: its parameters)
  ModuleParameters& params;
  lang::Interpreter& in;
};
using ModuleHandler = void (*)(ModuleCall& call);

struct ModuleEntry {
  int code;
  ModuleHandler handler;
};

// Enters handlers by module code; a code entered twice by two handlers stops a debug build.
void register_modules(std::span<const ModuleEntry> modules);
bool module_available(int code);

// Runs module `code`: run-time error 68 for a code outside 1..45, 700 for one this build
// has no handler for.
void run_module(ModuleCall& call);

// The statement handlers of the module call lines, entered into the statement machine.
void open_module_runner();

}  // namespace telun::data::modules
