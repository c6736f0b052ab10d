// wintelun_main.cpp — the wintelun command: host options, then the run time.
#include <cstdio>

#include "app/host_options.h"
#include "app/run.h"
#include "app/subsystems.h"

// Parses the options, then answers help or version with code 0 before any subsystem is opened. The
// hooks must be registered before run, which reads them; a bad option prints the usage and returns
// 2.
int main(int argc, char** argv) {
  telun::app::HostOptions options;
  std::string error;
  if (!telun::app::parse_host_options(argc, argv, options, error)) {
    std::fprintf(stderr, "wintelun: %s\n%s", error.c_str(), telun::app::usage_text());
    return 2;
  }
  if (options.help) {
    std::fputs(telun::app::usage_text(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("wintelun %s\n", TELUN_VERSION);
    return 0;
  }
  telun::app::register_subsystems();
  return telun::app::run(options, argc > 0 ? argv[0] : "wintelun");
}
