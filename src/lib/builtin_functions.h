// builtin_functions.h — the implementations of the built-in functions and their registration.
#pragma once

#include "lang/vm/builtin_table.h"

namespace telun::lang {

// Implementations, one per function (builtins_*.cpp, calendar_days.cpp).
#define X(id, name, min_args, impl) Value impl(BuiltinArgs& args);
#include "lang/vm/builtin_table.inc"
#undef X

// Fills the function table with every implementation above.
void register_builtin_functions();

}  // namespace telun::lang
