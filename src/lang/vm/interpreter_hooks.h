// interpreter_hooks.h — installs the statement interpreter into start-up and the evaluators.
#pragma once

namespace telun::lang {

// Fills the hooks: run a program, interactive mode, message texts, subroutine calls from
// expressions, #if( conditions of the line reader.
void install_interpreter();
// Only the #if( conditions of the line reader (what the compiler needs on its own).
void install_reader_conditions();

}  // namespace telun::lang
