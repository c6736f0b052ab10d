// station_files.cpp — history file layout and the input history rule.
#include "shell/station_files.h"

#include <cstring>

#include "platform/os/files.h"

namespace telun::shell {
namespace {

// Turns the input history and the window rectangle into the bytes of a per-station file and back,
// and keeps the history text within its limit. read_history_file trims the file before
// parse_history_file splits it; write_history_file saves what history_file_bytes joins. Integers
// are stored low byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0. The paths
// contain config.station, so it must be set before they are asked for.
void put_int32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Four bytes must exist from at on, since operator[] of a string_view checks nothing; the caller's
// 18-byte test sees to that.
std::int32_t get_int32(std::string_view s, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

void parse_history_file(std::string_view bytes, RunConfig& config) {
  config.has_window_rect = false;
  if (bytes.size() >= 18 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0) {
    const std::size_t rect_at = bytes.size() - 18;
    for (int i = 0; i < 4; ++i) config.window_rect[i] = get_int32(bytes, rect_at + 4 * i);
    config.has_window_rect = true;
    bytes = bytes.substr(0, rect_at);
  }
  config.history = std::string(bytes.substr(0, kHistoryReadLimit));
}

std::string history_file_bytes(const RunConfig& config) {
  std::string out = config.history;
  for (int i = 0; i < 4; ++i) put_int32(out, config.window_rect[i]);
  out += '\0';
  out += '\0';
  return out;
}

std::string history_file_path(const RunConfig& config) {
  return home_host_dir() + station_file_name("atp000.his", config.station);
}

bool read_history_file(RunConfig& config) {
  std::string bytes;
  if (!os::read_file(history_file_path(config), bytes)) return false;
  // Only what the layout can hold is read: the text limit plus the rectangle block.
  if (bytes.size() > kHistoryReadLimit + 18) bytes = bytes.substr(bytes.size() - (kHistoryReadLimit + 18));
  parse_history_file(bytes, config);
  return true;
}

bool write_history_file(const RunConfig& config) {
  if (config.home_read_only) return false;
  return os::write_file(history_file_path(config), history_file_bytes(config));
}

void add_history_line(std::string& history, std::string_view line, bool masked) {
  if (masked) return;
  const std::size_t need = line.size() + 2;
  // A line over 4094 bytes is not stored; without this test the loop would empty the history and
  // the line would still not fit.
  if (need > kHistoryTextLimit) return;
  // With 4090 bytes held, a line of 10 needs 12, so whole lines go from the front until at most
  // 4084 remain.
  while (!history.empty() && history.size() + need > kHistoryTextLimit) {
    const auto end = history.find("\r\n");
    if (end == std::string::npos) {
      history.clear();  // a text without any line end is dropped whole
    } else {
      history.erase(0, end + 2);
    }
  }
  history.append(line);
  history += "\r\n";
}

std::string temp_file_path(const RunConfig& config) {
  return home_host_dir() + station_file_name("telunxxx.tmp", config.station);
}

}  // namespace telun::shell
