// eval_hooks.h — what the evaluators need from subsystems built later: built-in functions,
// TELUN subroutine calls, window geometry, the trace log.
//
// Each hook is a std::function that may stay empty; an empty hook behaves as documented.
// Hooks are filled in app/subsystems.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lang/value/value.h"

namespace telun::lang {

// Reads the arguments of a function call from the statement text. The reader is positioned
// after the opening parenthesis; each call reads one argument and the separator after it.
class ArgumentReader {
 public:
  virtual ~ArgumentReader() = default;
  // True while another argument follows (false after the closing parenthesis was read).
  virtual bool more() const = 0;
  virtual Num number() = 0;
  virtual std::string text() = 0;
  // A number or a string, whichever the argument is.
  virtual Value any() = 0;
  // The argument's raw text up to its separator (for functions that parse it themselves).
  virtual std::string_view raw() = 0;
  // A variable name argument (folded), for functions that store into or test variables.
  virtual std::string name() = 0;
};

// A built-in's 64-bit form: its fixed number of number arguments, each value × 10^-places,
// give the result the same way; false: the function runs as usual (no side effect).
struct FastBuiltin {
  int arity;  // 1..kMaxFastArguments
  bool (*run)(const std::int64_t* values, const int* places, std::int64_t& value, int& result_places);
};
inline constexpr int kMaxFastArguments = 4;

struct EvalHooks {
  // A built-in function: gets the name as written (folded to lower case, without the
  // parenthesis) and the argument reader. Returns nullopt for "not a built-in" — then no
  // argument may have been read.
  std::function<std::optional<Value>(std::string_view name, ArgumentReader& args)> builtin;

  // A call of the TELUN subroutine labelled name from an expression: the interpreter
  // evaluates the arguments in the caller's scope (args), runs the subroutine in a nested
  // statement loop and returns what .return(value) handed back. Empty hook, or a label that
  // is not there: run-time error 349.
  std::function<Value(std::string_view name, ArgumentReader& args)> call_subroutine;

  // The 64-bit form of the built-in function called name, if it has one (null: none). A
  // call of such a function with numeric arguments joins the 64-bit code of its expression.
  const FastBuiltin* (*fast_builtin)(std::string_view name) = nullptr;

  // $w.. / $h.. geometry: which = 'w' (current window) or 'h' (main window), code the
  // two-letter code. Empty hook: 0.
  std::function<std::int64_t(char which, std::string_view code)> geometry;

  // Trace log line (record condition steps). Empty hook: nothing is written.
  std::function<void(std::string_view text)> trace;
  std::function<bool()> tracing;
};

EvalHooks& eval_hooks();

}  // namespace telun::lang
