// csv_text.h — CSV text as RFC 4180 has it, with `;` or `,` (or a tab) between fields: a
// field holding the separator, a double quote, CR, LF, or blanks at either end is quoted,
// its quotes doubled; lines end with CR LF. Reading takes LF or CR LF line ends, a quoted
// field over several lines, and a UTF-8 byte order mark at the start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::data::modules {

// One line of fields, with its CR LF.
std::string csv_line(const std::vector<std::string>& fields, char separator);

class CsvReader {
 public:
  CsvReader(std::string_view text, char separator);
  // The next record's fields; nullopt at the end. Blank lines are passed over. A quote that
  // is never closed is an error: ok() turns false and the reading ends.
  std::optional<std::vector<std::string>> next();
  bool ok() const { return ok_; }
  // The line the last record started on (1-based).
  std::size_t line() const { return line_; }

 private:
  std::string_view text_;
  char separator_;
  std::size_t at_ = 0, line_ = 0, next_line_ = 1;
  bool ok_ = true;
};

}  // namespace telun::data::modules
