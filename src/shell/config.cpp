// config.cpp — the run's configuration and the names derived from it.
#include "shell/config.h"

#include <cstdio>

#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::shell {

RunConfig& config() {
  static RunConfig c;
  return c;
}

std::string station_file_name(const std::string& pattern, int station) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", station % 1000);
  std::string name = pattern;
  for (const char* field : {"000", "xxx", "ttt"}) {
    const auto at = name.find(field);
    if (at != std::string::npos) {
      name.replace(at, 3, digits);
      break;
    }
  }
  return name;
}

std::string home_host_dir() {
  const std::string& home = config().home_dir;
  std::string dir;
  if (home == "\\." || home == "\\.\\" || home.empty()) {
    dir = os::current_directory();
  } else {
    std::string win = home;
    if (config().home_drive != 0 && !(win.size() >= 2 && win[1] == ':')) win = std::string(1, config().home_drive) + ":" + win;
    dir = os::host_path(os::internal_to_utf8(win));
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::vector<std::string> search_directories() {
  std::vector<std::string> out;
  for (std::string dir : config().search_path) {
    if (dir.empty()) continue;
    if (dir.back() != '\\' && dir.back() != '/' && !(dir.size() == 2 && dir[1] == ':')) dir += '\\';
    out.push_back(dir);
  }
  return out;
}

}  // namespace telun::shell
