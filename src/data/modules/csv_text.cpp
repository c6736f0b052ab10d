// csv_text.cpp — quoting on the way out, the RFC 4180 grammar on the way in.
#include "data/modules/csv_text.h"

namespace telun::data::modules {

// Turns field lists into CSV lines and CSV text back into field lists. The writer is a plain
// function; the reader keeps its position in the text and hands out one record per call, until the
// text ends or a quote is left open. It holds only a view, so the caller's text must outlive it.
std::string csv_line(const std::vector<std::string>& fields, char separator) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out.push_back(separator);
    const std::string& f = fields[i];
    const bool quote = f.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string::npos ||
                       (!f.empty() && (f.front() == ' ' || f.back() == ' '));
    if (!quote) {
      out += f;
      continue;
    }
    out.push_back('"');
    for (const char c : f) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  out += "\r\n";
  return out;
}

CsvReader::CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
}

std::optional<std::vector<std::string>> CsvReader::next() {
  // Blank lines between records.
  while (ok_ && at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n')) {
    if (text_[at_] == '\n') ++next_line_;
    ++at_;
  }
  if (!ok_ || at_ >= text_.size()) return std::nullopt;
  // Taken before the record is parsed, so `line()` names its first line even when quoted line
  // breaks move the counter on.
  line_ = next_line_;
  // Starting with one field means that `a;` yields two, the second empty.
  std::vector<std::string> fields(1);
  bool quoted = false, was_quoted = false;
  while (at_ < text_.size()) {
    const char c = text_[at_++];
    if (quoted) {
      if (c == '"') {
        if (at_ < text_.size() && text_[at_] == '"') {
          fields.back().push_back('"');
          ++at_;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++next_line_;
        fields.back().push_back(c);
      }
      continue;
    }
    // A quote opens quoting only at the start of a field; elsewhere it is ordinary text.
    // `was_quoted` keeps a closed empty pair from opening again.
    if (c == '"' && fields.back().empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == separator_) {
      fields.emplace_back();
      was_quoted = false;
    } else if (c == '\n') {
      ++next_line_;
      break;
    } else if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') {
      // CR LF: the LF ends the line.
    } else {
      fields.back().push_back(c);
    }
  }
  if (quoted) {
    ok_ = false;
    return std::nullopt;
  }
  return fields;
}

}  // namespace telun::data::modules
