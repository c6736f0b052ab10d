// message_file.cpp — finding and reading the message file "chb.".
#include "lang/message_file.h"

#include <mutex>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"

namespace telun::lang {
namespace {

// Keeps the message file in memory and cuts single texts out of it by number. message_text reads
// the file on its first call, and reload_message_file merely clears the flag so that the next call
// reads again. Both hold g_mutex, which guards g_loaded and g_bytes; load relies on its caller
// holding it.
std::mutex g_mutex;
bool g_loaded = false;
std::string g_bytes;

unsigned entry(std::string_view b, std::size_t i) {
  return static_cast<unsigned char>(b[2 * i]) | static_cast<unsigned char>(b[2 * i + 1]) << 8;
}

void load() {
  // Set before the search, so a missing file is not searched for again at each message.
  g_loaded = true;
  g_bytes.clear();
  std::vector<std::string> dirs = {""};
  for (const auto& d : shell::search_directories()) dirs.push_back(d);
  for (const auto& d : dirs) {
    const std::string path = os::host_path(os::internal_to_utf8(d + "chb."));
    if (os::read_file(path, g_bytes)) return;
  }
  // The home directory holds it when the search path does not.
  os::read_file(shell::home_host_dir() + "chb.", g_bytes);
}

}  // namespace

std::string message_from_bytes(std::string_view bytes, int number) {
  if (number < 1 || bytes.size() < 2) return {};
  const unsigned first = entry(bytes, 0);
  if (first < 2 || first % 2 != 0 || first > bytes.size()) return {};
  // The texts follow the table directly, so the first offset is also the table's size: 8 means 4
  // entries, messages 1 to 3.
  const std::size_t entries = first / 2;  // j + 1
  if (static_cast<std::size_t>(number) >= entries) return {};
  const unsigned from = entry(bytes, number - 1), to = entry(bytes, number);
  if (from > to || to > bytes.size()) return {};
  return std::string(bytes.substr(from, to - from));
}

std::string message_text(int number) {
  std::lock_guard lock(g_mutex);
  if (!g_loaded) load();
  return message_from_bytes(g_bytes, number);
}

void reload_message_file() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
}

}  // namespace telun::lang
