// binary_files.h — the numbered binary files of a program (.bopenr ... .bclose) and the byte
// display forms of .bshow and its variants.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telun::lang {

inline constexpr int kBinaryFiles = 25;

enum class ByteForm { text, hex, decimal, dump };

// Bytes as .bshow (text: control bytes as `.`), .bshowh (hex pairs), .bshowd (decimal
// numbers) and .bshowl (dump lines: offset, 16 hex pairs, the text) show them; offset is the
// file position of the first byte.
std::string format_bytes(std::string_view bytes, ByteForm form, std::int64_t offset = 0);

// Closes the binary files opened by a program level or deeper, or every one for level -1.
void close_binary_files_of_level(int level);

}  // namespace telun::lang
