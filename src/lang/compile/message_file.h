// message_file.h — the indexed message file ("chb.") that holds the run-time error texts.
//
// Layout: j + 1 little-endian 16-bit offsets, then the texts; entry 0 is 2j + 2, entry k
// the start of text k + 1 (and the end of text k), entry j the end of the last text.
// Message m is the bytes from entry m - 1 to entry m. A source line gives at most 65 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::lang {

inline constexpr std::size_t kMaxMessageBytes = 65;

struct MessageBuild {
  std::string bytes;
  std::vector<int> cut_lines;  // source lines longer than a message may be (cut)
  bool fits = true;            // false when the texts pass the 16-bit offsets
};

// Lines are internal text, one message per line (line 1 is message 1).
MessageBuild build_message_file(const std::vector<std::string>& lines);

class MessageFile {
 public:
  // Takes the bytes of a message file; false when they do not form one.
  bool load(std::string bytes);
  bool load_file(const std::string& host_path);
  std::size_t count() const { return count_; }
  // The text of message m (internal text); nullopt outside 1..count.
  std::optional<std::string> text(int m) const;

 private:
  std::string bytes_;
  std::size_t count_ = 0;
};

}  // namespace telun::lang
