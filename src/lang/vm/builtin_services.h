// builtin_services.h — connects the built-in functions to the statement interpreter: nested
// calls, the key reader, the error report, the radian option and the .setday statement.
#pragma once

namespace telun::lang {

// Fills the hooks of builtin_hooks() that the interpreter serves and registers .setday.
void install_builtin_services();

}  // namespace telun::lang
