// source_text.cpp — line splitting and encoding conversion of source files.
#include "lang/compile/source_text.h"

#include <algorithm>

#include "platform/os/text.h"

namespace telun::lang {

SourceEncoding detect_encoding(std::string_view b, std::size_t& body_start) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  body_start = 0;
  if (b.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return body_start = 2, SourceEncoding::utf16le;
  if (b.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return body_start = 2, SourceEncoding::utf16be;
  if (b.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return body_start = 3, SourceEncoding::utf8;
  return SourceEncoding::internal;
}

SourceText::SourceText(std::string_view bytes) : bytes_(bytes) {
  encoding_ = detect_encoding(bytes_, body_start_);
  // A closing 0x00 or Ctrl-Z is dropped; in UTF-16 text it is a whole unit (the high byte
  // of an ordinary last character is often 0x00 and must stay).
  auto is_end_mark = [](char c) { return c == '\0' || c == '\x1A'; };
  if (encoding_ == SourceEncoding::utf16le || encoding_ == SourceEncoding::utf16be) {
    const std::size_t body = bytes_.size() - body_start_;
    if (body % 2 == 1) {
      bytes_.remove_suffix(1);
    } else if (body >= 2) {
      const char lo = bytes_[bytes_.size() - (encoding_ == SourceEncoding::utf16le ? 2 : 1)];
      const char hi = bytes_[bytes_.size() - (encoding_ == SourceEncoding::utf16le ? 1 : 2)];
      if (hi == '\0' && is_end_mark(lo)) bytes_.remove_suffix(2);
    }
  } else if (bytes_.size() > body_start_ && is_end_mark(bytes_.back())) {
    bytes_.remove_suffix(1);
  }
  pos_ = body_start_;
}

void SourceText::seek(std::size_t pos) { pos_ = pos < body_start_ ? body_start_ : std::min(pos, bytes_.size()); }

bool SourceText::next_raw(std::string& raw) {
  raw.clear();
  if (pos_ >= bytes_.size()) return false;
  const bool wide = encoding_ == SourceEncoding::utf16le || encoding_ == SourceEncoding::utf16be;
  const std::size_t unit = wide ? 2 : 1;
  auto unit_at = [&](std::size_t p) -> char32_t {
    if (!wide) return static_cast<unsigned char>(bytes_[p]);
    if (p + 1 >= bytes_.size()) return 0xFFFD;  // odd last byte
    unsigned lo = static_cast<unsigned char>(bytes_[p]), hi = static_cast<unsigned char>(bytes_[p + 1]);
    return encoding_ == SourceEncoding::utf16le ? (hi << 8 | lo) : (lo << 8 | hi);
  };
  auto skip_line_end = [&] {  // a (CR)LF right after a page break belongs to it
    std::size_t p = pos_;
    while (p < bytes_.size() && unit_at(p) == '\r') p += unit;
    if (p < bytes_.size() && unit_at(p) == '\n') pos_ = p + unit;
  };
  while (pos_ < bytes_.size()) {
    char32_t c = unit_at(pos_);
    if (!wide && c == os::kWideEscape1 && pos_ + 3 < bytes_.size() &&
        static_cast<unsigned char>(bytes_[pos_ + 1]) == os::kWideEscape2) {
      raw.append(bytes_.substr(pos_, 4));  // its code bytes may look like a line end
      pos_ += 4;
      continue;
    }
    if (c == '\n') {
      pos_ += unit;
      return true;
    }
    if (c == '\f') {
      if (!raw.empty()) return true;  // the page break comes as the next line
      pos_ += unit;
      raw = "\f";
      skip_line_end();
      return true;
    }
    pos_ += unit;
    if (c == '\r') continue;
    if (!wide) {
      raw += static_cast<char>(c);
    } else if (c >= 0xD800 && c <= 0xDBFF && pos_ < bytes_.size()) {
      char32_t low = unit_at(pos_);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        pos_ += unit;
        os::append_utf8(raw, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
      } else {
        os::append_utf8(raw, 0xFFFD);
      }
    } else {
      os::append_utf8(raw, c);
    }
  }
  return true;
}

bool SourceText::next_line(std::string& line) {
  if (encoding_ == SourceEncoding::internal) return next_raw(line);
  std::string raw;
  if (!next_raw(raw)) return false;
  line = os::utf8_to_internal(raw, /*keep_wide=*/true);
  return true;
}

}  // namespace telun::lang
