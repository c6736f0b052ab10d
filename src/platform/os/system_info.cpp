// system_info.cpp — /proc/meminfo, machine-id, locale variables, uname and os-release.
#include "platform/os/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace telun::os {

// Answers start-up questions about the machine from /proc, /etc, the environment and libc, keeping
// no state between calls. Sources are tried in order of preference and the first usable one wins;
// here that is MemAvailable, given in kB, then the count of free pages times the page size, then
// 0.
std::uint64_t available_physical_memory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t value = 0;
  std::string unit;
  while (in >> key >> value >> unit) {
    if (key == "MemAvailable:") return value * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

// Reading with >> takes one word, so the file's newline stays out of the id. The host name buffer
// is zeroed and its last byte held back, so even a cut name is terminated.
std::string machine_identity() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string id;
    if (in >> id && !id.empty()) return id;
  }
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// The first variable that is not empty decides, even if it gives no language: LC_ALL=C hides
// LANG=cs_CZ.UTF-8, which alone would give "cs".
std::string system_language() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
    const char* v = std::getenv(var);
    if (v == nullptr || *v == '\0') continue;
    std::string lang;
    for (const char* p = v; *p && std::isalpha(static_cast<unsigned char>(*p)) && lang.size() < 3; ++p)
      lang += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (lang == "c" || lang == "posix") return "";
    return lang;
  }
  return "";
}

// A variable set to nothing gives an empty string, not nullopt.
std::optional<std::string> environment_variable(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string system_version() {
  struct utsname u {};
  ::uname(&u);
  std::string out = std::string(u.sysname) + " " + u.release;
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      std::string name = line.substr(12);
      if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
      out += " / " + name;
    }
  }
  return out;
}

}  // namespace telun::os
