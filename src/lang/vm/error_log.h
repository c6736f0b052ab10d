// error_log.h — the per-station error log "chbNNN.his": one entry per reported error.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace telun::lang {

struct ErrorLogEntry {
  std::time_t when = 0;
  struct Place {
    std::string program;
    int line = 0;
  };
  std::vector<Place> levels;     // first to current program level
  std::string error_text;        // message file text of the error
  std::string line_text;         // the line being executed
  std::string extra;             // optional extra text
  std::string second_text;       // optional second error text
};

// The bytes of one entry, CR LF ending every line.
std::string format_error_log_entry(const ErrorLogEntry& entry);
// Appends an entry to "chbNNN.his" in the home directory (dropped when it cannot be written).
void append_error_log(const ErrorLogEntry& entry);

}  // namespace telun::lang
