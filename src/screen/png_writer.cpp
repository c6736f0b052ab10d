// png_writer.cpp — PNG signature, IHDR, one zlib-compressed IDAT and IEND.
#include "screen/png_writer.h"

#include <zlib.h>

namespace telun::screen {
namespace {

// Encodes an RGB picture as a PNG held in a string: the signature, then chunks that are each
// framed with a big-endian length and a checksum. The pixel rows are gathered in one buffer,
// compressed in one go and written as a single data chunk.
void put_be32(std::string& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers type and data, while the length written before counts the data alone.
  const std::string body = std::string(type, 4) + data;
  out += body;
  put_be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// Needs width * height * 3 bytes in rgb. Returns an empty string when compression fails.
std::string encode_png(int width, int height, const std::vector<std::uint8_t>& rgb) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_be32(header, static_cast<std::uint32_t>(width));
  put_be32(header, static_cast<std::uint32_t>(height));
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
  chunk(out, "IHDR", header);
  // Each row is preceded by its filter byte (0: none).
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> raw;
  raw.reserve((row_bytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * row_bytes),
               rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * row_bytes));
  }
  // Starts as the worst-case size; compress2 replaces it with the real one, to which packed is
  // then cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return {};
  packed.resize(size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

}  // namespace telun::screen
