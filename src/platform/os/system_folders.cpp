// system_folders.cpp — special folder names to XDG user directories.
//
// The table (also in docs/configuration.md): desktop XDG_DESKTOP_DIR (~/Desktop); personal
// XDG_DOCUMENTS_DIR (~/Documents); programs and startmenu ~/.local/share/applications;
// favorites the home folder (the desktop has no standard one); fonts ~/.local/share/fonts;
// windows /etc; program_files /opt; temp $TMPDIR or /tmp.
#include "platform/os/system_folders.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace telun::os {
namespace {

std::string home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/";
}

// A directory of ~/.config/user-dirs.dirs ("XDG_DESKTOP_DIR="$HOME/Desktop""), else fallback.
std::string user_dir(std::string_view key, std::string_view fallback) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string file = (config && *config ? std::string(config) : home() + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(std::string(key) + "=", 0) != 0) continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
    if (!value.empty()) return value;
  }
  return home() + "/" + std::string(fallback);
}

std::string temp_dir() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// The folder numbers of the names above.
std::string_view name_of_number(int n) {
  switch (n) {
    case 0: case 16: return "desktop";
    case 2: return "programs";
    case 5: return "personal";
    case 6: return "favorites";
    case 11: return "startmenu";
    case 20: return "fonts";
    case 36: return "windows";
    case 38: return "program_files";
    default: return {};
  }
}

}  // namespace

std::optional<std::string> special_folder(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (n.size() == 2 && n[0] >= '0' && n[0] <= '9' && n[1] >= '0' && n[1] <= '9') n = name_of_number(std::stoi(n));
  if (n == "desktop") return user_dir("XDG_DESKTOP_DIR", "Desktop");
  if (n == "personal") return user_dir("XDG_DOCUMENTS_DIR", "Documents");
  if (n == "programs" || n == "startmenu") return home() + "/.local/share/applications";
  if (n == "favorites") return home();
  if (n == "fonts") return home() + "/.local/share/fonts";
  if (n == "windows") return std::string("/etc");
  if (n == "program_files") return std::string("/opt");
  if (n == "temp") return temp_dir();
  return std::nullopt;
}

}  // namespace telun::os
