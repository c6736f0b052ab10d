// message_file.h — the texts of run-time errors, read by number from the message file "chb.".
//
// Layout (written by trtxt): j + 1 little-endian 16-bit offsets, then the texts; message m
// is the bytes from offset m - 1 to offset m. The file is found along the search path.
#pragma once

#include <string>
#include <string_view>

namespace telun::lang {

// The text of message number (internal 8-bit text; "" when the file or the number is missing).
std::string message_text(int number);
// Text m of message file bytes ("" when out of range).
std::string message_from_bytes(std::string_view bytes, int number);
// Forgets the file read (after trtxt wrote a new one).
void reload_message_file();

}  // namespace telun::lang
