// screen_settings.h — what the screen takes from the run configuration at start-up.
#pragma once

#include <string>
#include <vector>

namespace telun::shell {
struct RunConfig;
}

namespace telun::screen {

struct ScreenSettings {
  std::vector<std::string> font_dirs;   // host directories searched for font files
  std::string font_config = "font5w";   // the font definition file ("font4w" tried next)
  bool window_fonts = false;            // the configuration asks for window fonts
};
ScreenSettings& settings();

// Home directory first, then the search path, as host directories.
std::vector<std::string> config_directories(const shell::RunConfig& config);

// Whether the init file's options ask for window-font mode (`::fm1`).
bool window_fonts_asked(const shell::RunConfig& config);

// Messages of the font set-up.
void report_missing_font_file(const std::string& name);
void report_missing_face(const std::string& face);

}  // namespace telun::screen
