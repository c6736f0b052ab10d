// config.cpp — the run's configuration and the names derived from it.
#include "shell/config.h"

#include <cstdio>

#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::shell {

// Keeps the one configuration object of the run and derives attributes, file names and directories
// from it. Nothing is cached: home_host_dir and search_directories work from the current fields on
// each call, so a change such as load_init_file switching home_dir shows in the next result.
int color_slot_attribute(const RunConfig& config, int n) {
  if (n < 0 || n >= kColorSlots) return 0;
  int value = n < static_cast<int>(config.colors.size()) ? config.colors[static_cast<std::size_t>(n)]
                                                          : kDefaultColorAttribute;
  // No break on a match, so a later entry overrides an earlier one: "$07=14" then "$07=3" gives 3
  // for slot 7. Slot names that are not two digits are passed over.
  for (const auto& a : config.color_slots) {
    if (a.slot.size() == 2 && a.slot[0] >= '0' && a.slot[0] <= '9' && a.slot[1] >= '0' && a.slot[1] <= '9' &&
        (a.slot[0] - '0') * 10 + (a.slot[1] - '0') == n)
      value = a.value;
  }
  return value;
}

RunConfig& config() {
  static RunConfig c;
  return c;
}

std::string station_file_name(const std::string& pattern, int station) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", station % 1000);
  std::string name = pattern;
  // The order here decides, not the position in the name, and one field is replaced at most:
  // "telunxxx.tmp" for station 7 becomes "telun007.tmp".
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
    // A bare "c:" stays as it is, since a backslash would turn the drive's current directory into
    // its root.
    if (dir.back() != '\\' && dir.back() != '/' && !(dir.size() == 2 && dir[1] == ':')) dir += '\\';
    out.push_back(dir);
  }
  return out;
}

}  // namespace telun::shell
