// init_file.h — finding the init file and reading its content into the run configuration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/config.h"

namespace telun::shell {

// The code of the width-specific init name ("init5w.128" for widths 1280..1599), "" when the
// screen is narrower than 640.
std::string width_code(int screen_width);
// The resolution-specific init name: width and height as four digits and ".i5w".
std::string resolution_init_name(int width, int height);

// The file names tried, in order, for a home directory (host form, with trailing slash).
std::vector<std::string> init_candidates(const RunConfig& config, const std::string& home_dir);

// Finds and reads the init file; sets config.init_file, config.config_read and the content.
// Returns false when the content is in error (the message has been shown).
bool load_init_file(RunConfig& config, const std::string& executable_dir);

// Reads init file text into the configuration; false (with the message text in `error`)
// when the colour list has more than 50 entries.
bool parse_init_text(std::string_view text, RunConfig& config, std::string& error);

// "dir;dir;" into its directories.
std::vector<std::string> parse_search_path(std::string_view text);

// The two-letter named options of the options line, in their order.
inline constexpr std::string_view kNamedInitOptions = "jvcecspiknvlpwxmnmvnlnunrmbuwmlfipfrdicbvokctpifbgr3bmfmlpbw";

// Column of the precision digit in the options line (0-based); `F` sits in the column before.
inline constexpr std::size_t kPrecisionColumn = 1;

}  // namespace telun::shell
