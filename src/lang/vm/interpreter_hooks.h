// interpreter_hooks.h — installs the statement interpreter into start-up and the evaluators.
#pragma once

namespace telun::lang {

// Fills the hooks: run a program, interactive mode, message texts, subroutine calls from
// expressions, #if( conditions of the line reader.
void install_interpreter();

}  // namespace telun::lang
