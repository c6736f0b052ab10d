// info_boxes.cpp — about and system information texts.
#include "platform/qt/info_boxes.h"

#include <cstdio>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"

namespace telun::platform {

// Builds the texts of the about and system information boxes; showing them is left to the caller.
// A colour depth other than 4, 8 or 16 counts as 24-bit, so 32 gives 16777216. The logo text comes
// from the first search directory with a readable "logo.txt".
long color_count(int bits_per_pixel) {
  switch (bits_per_pixel) {
    case 4: return 16;
    case 8: return 256;
    case 16: return 65536;
    default: return 16777216;
  }
}

std::string system_info_text(const std::string& system_name, int bits_per_pixel, int width, int height) {
  char colours[64], resolution[64];
  std::snprintf(colours, sizeof colours, "Počet barev %li\n", color_count(bits_per_pixel));
  std::snprintf(resolution, sizeof resolution, "Rozlišení %ix%i\n", width, height);
  return system_name + "\n" + colours + resolution + "TL Sestaven: " + __DATE__ + " " + __TIME__;
}

bool logo_configured() {
  const auto& options = shell::config().named_options;
  const auto it = options.find("lo");
  // An option that is present but empty counts as no logo.
  return it != options.end() && !it->second.empty();
}

std::optional<AboutText> logo_about_text() {
  constexpr std::size_t kLongest = 4096;
  for (const std::string& dir : shell::search_directories()) {
    std::string bytes;
    if (!os::read_file(os::host_path(dir + "logo.txt"), bytes)) continue;
    // The limit applies to the raw bytes before conversion, not to the length of the UTF-8 result.
    bytes.resize(std::min(bytes.size(), kLongest));
    const std::string text = os::internal_to_utf8(bytes);
    const auto end = text.find('\n');
    AboutText about;
    // Without a newline `end` is npos, so the whole text becomes the caption and the body stays
    // empty. "A\r\nB" gives the caption "A" and the text "B".
    about.caption = text.substr(0, end);
    if (!about.caption.empty() && about.caption.back() == '\r') about.caption.pop_back();
    if (end != std::string::npos) about.text = text.substr(end + 1);
    return about;
  }
  return std::nullopt;
}

AboutText product_about_text() {
  AboutText about;
  about.caption = "O aplikaci Telun";
  about.text = std::string("WinTELUN ") + TELUN_VERSION + "\n5.90/64 bit\n\nPro Linux (Qt 6)\n\n"
               "Běhové prostředí jazyka TELUN pro Linux:\n"
               "překladač, interpret, tabulky, tisk a komunikace.";
  return about;
}

}  // namespace telun::platform
