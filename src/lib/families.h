// families.h — the statement and function families that own no subsystem state, opened with
// one call.
#pragma once

#include "lang/vm/registry.h"

namespace telun::lang {

// The families' tables (each in its own file).
Tables user_file_tables();
Tables shell_command_tables();
Tables file_test_tables();
Tables text_command_tables();
Tables binary_file_tables();
Tables shell_tool_tables();
Tables calendar_tables();
Tables variable_file_tables();

// Opens every family of this folder and the built-in functions.
void open_library_families();

}  // namespace telun::lang
