// station_files.h — the per-station history file and temporary file in the home directory.
#pragma once

#include <string>
#include <string_view>

#include "shell/config.h"

namespace telun::shell {

inline constexpr std::size_t kHistoryReadLimit = 4114;
inline constexpr std::size_t kHistoryTextLimit = 4096;

// Splits history file bytes: when the last two bytes are zero, the 16 bytes before them are
// the window rectangle and the text is the rest; otherwise the whole file is text.
void parse_history_file(std::string_view bytes, RunConfig& config);
// The bytes of the history file: text, four 32-bit integers of the rectangle, two zero bytes.
std::string history_file_bytes(const RunConfig& config);

std::string history_file_path(const RunConfig& config);
bool read_history_file(RunConfig& config);
bool write_history_file(const RunConfig& config);

// Adds a line to the input history (CR LF ended), dropping whole lines from the front until
// it fits in 4096 bytes; nothing while the input is masked.
void add_history_line(std::string& history, std::string_view line, bool masked = false);

// "telunNNN.tmp" in the home directory (host path).
std::string temp_file_path(const RunConfig& config);

}  // namespace telun::shell
