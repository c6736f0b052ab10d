// subsystems.cpp — the one place where subsystems are wired into each other's hooks.
#include "app/subsystems.h"

namespace telun::app {

void register_subsystems() {}

}  // namespace telun::app
