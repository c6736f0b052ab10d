// source_text.h — splits the bytes of a program file into lines of internal 8-bit text.
//
// Source files: a byte order mark selects UTF-16 LE (FF FE), UTF-16 BE (FE FF) or UTF-8
// (EF BB BF); anything else is internal 8-bit text. A last byte 0x00 or 0x1A is dropped.
// A line ends at LF; CR is dropped; a form feed ends a line and forms a line of its own
// holding only 0x0C (a line end right after it belongs to that page-break line).
// Compiled files: a line ends at 0x7F; wide-character groups (0x02 0xFD lo hi) are kept whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telun::lang {

enum class SourceEncoding { internal, utf8, utf16le, utf16be };

SourceEncoding detect_encoding(std::string_view bytes, std::size_t& body_start);

class SourceText {
 public:
  // Takes the whole file; `bytes` must outlive the reader.
  explicit SourceText(std::string_view bytes);

  // The next line as internal text; false at the end of the file.
  bool next_line(std::string& line);
  // Byte position of the next line in the file, and a seek to one returned by position().
  std::size_t position() const { return pos_; }
  void seek(std::size_t pos);
  SourceEncoding encoding() const { return encoding_; }

 private:
  bool next_raw(std::string& raw);  // bytes (8-bit) or UTF-8 of one line, before conversion

  std::string_view bytes_;
  SourceEncoding encoding_;
  std::size_t body_start_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace telun::lang
