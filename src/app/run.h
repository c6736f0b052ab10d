// run.h — one run of the run time on the chosen host.
#pragma once

#include "app/host_options.h"

namespace telun::app {

// Sets up the host, starts the run time and returns the process exit code.
int run(const HostOptions& options, const char* argv0);

}  // namespace telun::app
