// message_file.cpp — writing and reading the indexed message file.
#include "lang/compile/message_file.h"


#include "platform/os/files.h"

namespace telun::lang {

// Builds the indexed message file in memory and reads it back. build_message_file writes the
// offset table and the joined texts side by side, then puts the table in front. MessageFile::load
// checks every offset before it keeps the bytes, so text can cut out a message without checking
// the offsets again. Until a load succeeds the count is 0 and text gives nullopt.
MessageBuild build_message_file(const std::vector<std::string>& lines) {
  MessageBuild out;
  const std::size_t j = lines.size();
  std::string table, texts;
  // The first text starts right behind the table. The lines "ab" and "cde" give j = 2, so the
  // table is 6, 8, 11 and the whole file has 11 bytes.
  std::size_t offset = 2 * j + 2;
  auto put16 = [&](std::size_t v) {
    table += static_cast<char>(v & 0xFF);
    table += static_cast<char>((v >> 8) & 0xFF);
  };
  put16(offset);
  for (std::size_t k = 0; k < j; ++k) {
    std::string_view text = lines[k];
    if (text.size() > kMaxMessageBytes) {
      out.cut_lines.push_back(static_cast<int>(k + 1));
      text = text.substr(0, kMaxMessageBytes);
    }
    texts += text;
    offset += text.size();
    // The build goes on after an overflow, but put16 keeps only the low 16 bits, so bytes is
    // usable only while fits is true.
    if (offset > 0xFFFF) out.fits = false;
    put16(offset);
  }
  out.bytes = table + texts;
  return out;
}

bool MessageFile::load(std::string bytes) {
  auto u16 = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  };
  if (bytes.size() < 2) return false;
  const std::size_t first = u16(0);
  // The table holds at least one 2-byte entry and must lie inside the file; this keeps the u16
  // reads in the loop below within bytes.
  if (first < 2 || first % 2 != 0 || first > bytes.size()) return false;
  const std::size_t entries = first / 2;  // j + 1
  std::size_t previous = first;
  for (std::size_t k = 1; k < entries; ++k) {
    const std::size_t v = u16(k);
    // Offsets may repeat, which makes an empty message, but may not fall, or the length to - from
    // in text() would wrap around.
    if (v < previous || v > bytes.size()) return false;
    previous = v;
  }
  // Members change only after all checks, so a failed load leaves the earlier messages in place.
  bytes_ = std::move(bytes);
  count_ = entries - 1;
  return true;
}

bool MessageFile::load_file(const std::string& host_path) {
  std::string bytes;
  return os::read_file(host_path, bytes) && load(std::move(bytes));
}

std::optional<std::string> MessageFile::text(int m) const {
  if (m < 1 || static_cast<std::size_t>(m) > count_) return std::nullopt;
  auto u16 = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes_[2 * i]) |
                                    static_cast<unsigned char>(bytes_[2 * i + 1]) << 8);
  };
  const std::size_t from = u16(m - 1), to = u16(m);
  return bytes_.substr(from, to - from);
}

}  // namespace telun::lang
