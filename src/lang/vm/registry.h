// registry.h — how a subsystem gives the statement machine its statements, built-in
// functions, settings and state variables: tables named by keyword and by function name,
// entered with one call.
//
// A subsystem declares one Tables value per family and opens it with open_tables() from its
// open function, which src/app/subsystems.cpp calls at start-up. Example (in a family file):
//
//   constexpr StatementEntry kStatements[] = {
//       {Kw::xyz, stmt_xyz, plan_command},
//       {Kw::okno, stmt_okno},
//   };
//   const Tables kScreenTables{.statements = kStatements};
//   ...  open_tables(kScreenTables);
//
// The statement loop reads the result as before: handler_of() is one array index.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/compile/keyword_ids.h"
#include "lang/vm/builtin_table.h"
#include "lang/value/value.h"
#include "lang/vm/statement_plan.h"

namespace telun::lang {

// A statement: its keyword (any spelling of the command), the handler that runs it and,
// when it has planned steps, its planner.
struct StatementEntry {
  Kw keyword;
  Handler handler;
  Planner planner = nullptr;
};

// One handler for a whole class: for every code it can hold (plain lines, option names,
// resolved jumps), or for the codes of its keywords only (module calls).
struct ClassEntry {
  std::uint8_t cls;
  Handler handler;
  Planner planner = nullptr;
  bool every_code = true;
};

// A line the compiler marks with a class and code of its own (lang/compile/tokenised_line.h).
struct MarkerEntry {
  std::uint8_t cls, code;
  Handler handler;
};

// A setting of .enable/.disable (an option name): told its state when the table opens and
// whenever it changes.
struct OptionEntry {
  Kw option;
  void (*changed)(bool on);
};

// A run-time state variable ($video, $term, ...): read when a program reads the name.
struct StateVariableEntry {
  Kw name;
  std::optional<Value> (*read)();
};

// A built-in function by its name in the function table (every entry of that name).
struct FunctionEntry {
  std::string_view name;
  BuiltinImpl impl;
  const FastBuiltin* fast = nullptr;  // its 64-bit form, if it has one
};

struct Tables {
  std::span<const StatementEntry> statements = {};
  std::span<const ClassEntry> classes = {};
  std::span<const FunctionEntry> functions = {};
  std::span<const MarkerEntry> markers = {};
  std::span<const OptionEntry> options = {};
  std::span<const StateVariableEntry> state_variables = {};
  void (*setup)() = nullptr;  // what else the family fills when it opens (hooks, listeners)
};

// Enters a family's tables. Opening the same tables again changes nothing; a keyword,
// function or state variable that already has another handler is a mistake: debug builds stop at start-up
// naming it, and every build lists it in registry_conflicts().
void open_tables(const Tables& tables);

// The keywords and functions that two families claimed, as "keyword .xyz" or "function dn".
const std::vector<std::string>& registry_conflicts();

// The first spelling of a command in the keyword table ("" when it has none).
std::string keyword_text(int cls, int code);

}  // namespace telun::lang
