// subsystems.h — hooks every subsystem into the run time before start-up.
#pragma once

namespace telun::app {

// Each subsystem that fills a hook of another (interpreter, screen dump, ...) does it here.
void register_subsystems();

}  // namespace telun::app
