// host_options.h — the host options that come first on the command line (`--...`).
#pragma once

#include <string>
#include <vector>

namespace telun::app {

enum class HostKind { automatic, gui, tty, headless };

struct HostOptions {
  HostKind kind = HostKind::automatic;
  std::string keys_file;
  std::string screen_out;
  std::string png_out;
  std::vector<std::string> drives;   // "X=DIR"
  int screen_width = 0, screen_height = 0;  // 0: the display's, or 1024x768
  std::string table_info;
  bool help = false, version = false;
  std::vector<std::string> telun_args;  // everything after the host options
};

// Parses argv; false with a message in `error` on a bad option.
bool parse_host_options(int argc, char** argv, HostOptions& out, std::string& error);
const char* usage_text();

}  // namespace telun::app
