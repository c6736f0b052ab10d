// info_boxes.h — the texts of the about box and the system information box.
#pragma once

#include <optional>
#include <string>

namespace telun::platform {

// The number of colours a display of this depth shows: 16, 256, 65536 or 16777216.
long color_count(int bits_per_pixel);

// The system information box's text: the system, the colours, the resolution, the build.
std::string system_info_text(const std::string& system_name, int bits_per_pixel, int width, int height);

struct AboutText {
  std::string caption, text;
};
// With a logo configured: "logo.txt" along the search path, its first line the caption and
// the rest the text (at most 4096 bytes read); nullopt when it is not there.
std::optional<AboutText> logo_about_text();
// Whether the configuration names a logo picture (the `::lo` option of the init file).
bool logo_configured();
// Our own about text.
AboutText product_about_text();

}  // namespace telun::platform
