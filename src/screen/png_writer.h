// png_writer.h — a small PNG encoder for RGB pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telun::screen {

// Encodes width × height pixels of 3 bytes (red, green, blue), top row first.
std::string encode_png(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace telun::screen
