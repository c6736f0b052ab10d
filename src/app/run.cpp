// run.cpp — chooses the host, starts the run time, writes the end-of-run outputs.
#include "app/run.h"

#include <cstdio>

namespace telun::app {

int run(const HostOptions& options, const char* argv0) { return 0; }

}  // namespace telun::app
