// subsystems.cpp — the one place where subsystems are wired into each other's hooks.
#include "app/subsystems.h"

#include "lang/interpreter_hooks.h"

namespace telun::app {

EntryHooks& entry_hooks() {
  static EntryHooks hooks;
  return hooks;
}

void register_subsystems() { lang::install_interpreter(); }

}  // namespace telun::app
