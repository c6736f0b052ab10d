// error_log.cpp — writing error log entries.
#include "lang/vm/error_log.h"

#include <cstdio>

#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "shell/config.h"

namespace telun::lang {

// Builds a log entry as text and appends it to the station's file in the home directory, unless
// the configuration marks that directory read-only.
std::string format_error_log_entry(const ErrorLogEntry& e) {
  const std::tm t = os::local_time(e.when);
  char head[64];
  std::snprintf(head, sizeof head, "Dne %02d.%02d.%02d %02d:%02d:%02d\r\n", t.tm_mday, t.tm_mon + 1, t.tm_year % 100,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string out = head;
  for (std::size_t i = 0; i < e.levels.size(); ++i) {
    char num[16];
    std::snprintf(num, sizeof num, ":%05d ", e.levels[i].line);
    out += e.levels[i].program + num;
    // The error text follows the last level, the current program; with no levels it is left out.
    if (i + 1 == e.levels.size()) out += e.error_text;
    out += "\r\n";
  }
  // A line of 300 bytes or more is dropped whole, while an empty one still writes a bare CR LF.
  if (e.line_text.size() < 300) out += e.line_text + "\r\n";
  if (!e.extra.empty()) out += e.extra + "\r\n";
  if (!e.second_text.empty()) out += e.second_text + "\r\n";
  return out;
}

void append_error_log(const ErrorLogEntry& entry) {
  const shell::RunConfig& cfg = shell::config();
  if (cfg.home_read_only) return;
  const std::string path = shell::home_host_dir() + shell::station_file_name("chb000.his", cfg.station);
  os::append_file(path, format_error_log_entry(entry));
}

}  // namespace telun::lang
