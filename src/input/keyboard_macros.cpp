// keyboard_macros.cpp — playing and recording keyboard macro files.
#include "input/keyboard_macros.h"

#include "input/key_codes.h"
#include "input/key_names.h"

namespace telun::input {
namespace {

constexpr char kMnemonicMark = 1;
constexpr char kEndOfFile = 26;

}  // namespace

void MacroPlayer::start(std::string text) {
  text_ = std::move(text);
  pos_ = 0;
  // stop() leaves typing_ alone, so without this a new macro could begin with the rest of an old
  // TXT line. The delay carries over from the previous macro.
  typing_.clear();
  playing_ = true;
}

MacroPlayer::Item MacroPlayer::next() {
  for (;;) {
    // Pending TXT characters go out before the end of the file is tested, so a TXT on the last
    // line is still typed in full.
    if (!typing_.empty()) {
      const auto c = static_cast<unsigned char>(typing_.front());
      typing_.erase(0, 1);
      return {Item::key, c};
    }
    if (!playing_ || pos_ >= text_.size() || text_[pos_] == kEndOfFile) {
      stop();
      return {};
    }
    const char c = text_[pos_++];
    if (c == '\r' || c == '\n') continue;
    if (c != kMnemonicMark) return {Item::key, static_cast<unsigned char>(c)};
    // Near the end of the file the name may be shorter than three, hence the advance by its real
    // size.
    const std::string_view name = std::string_view(text_).substr(pos_, 3);
    pos_ += name.size();
    const auto code = key_code_of(name);
    if (!code) continue;  // an unknown mnemonic: the item is passed over
    const auto rest_of_line = [&] {
      // pos_ stops at the line break itself, which the main loop then skips.
      const std::size_t end = text_.find_first_of("\r\n", pos_);
      std::string line = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
      pos_ = end == std::string::npos ? text_.size() : end;
      return line;
    };
    switch (*code) {
      case kMacroTim: {
        int tenths = 0;
        // At most two digits are taken: "TIM053" sets 5 tenths and leaves the 3 to be typed.
        // Without digits the delay becomes 0.
        for (int i = 0; i < 2 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; ++i)
          tenths = tenths * 10 + (text_[pos_++] - '0');
        delay_tenths_ = tenths;
        continue;
      }
      case kMacroTxt: {
        std::string line = rest_of_line();
        // Only the one blank after the mnemonic is dropped; further blanks are typed.
        if (!line.empty() && line.front() == ' ') line.erase(0, 1);
        if (show_text) show_text(line);
        typing_ = std::move(line);
        continue;
      }
      case kMacroRem:
        rest_of_line();
        continue;
      case kMacroKey: {
        if (pos_ >= text_.size()) continue;
        const auto want = static_cast<unsigned char>(text_[pos_++]);
        if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        return {Item::wait_for_key, want};
      }
      default:
        return {Item::key, *code};
    }
  }
}

bool MacroRecorder::start(const std::string& path) {
  // A recording still open is closed first, without a carriage return, so its file handle is not
  // lost.
  stop();
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void MacroRecorder::record(std::uint32_t key) {
  if (!file_) return;
  const std::uint32_t code = code_of(key);
  // A key that code_of changes passes as a character only with the keypad flag. Other such keys go
  // on to the mnemonic lookup even if their code lies in 32..255.
  const bool character = code == key || (key & kKeypadFlag) == kKeypadFlag;
  if (code >= 32 && code <= 255 && character) {
    std::fputc(static_cast<int>(code), file_);
    return;
  }
  const std::string_view name = mnemonic_of(code);
  if (name.empty()) return;
  std::string item(1, kMnemonicMark);
  item += name;
  // The item is fixed at four bytes, the mark and three characters, because MacroPlayer::next()
  // takes three after the mark.
  item.resize(4, ' ');
  std::fwrite(item.data(), 1, item.size(), file_);
}

void MacroRecorder::stop(bool with_cr) {
  // With no file open this does nothing, so start() and the destructor can call it at any time.
  if (!file_) return;
  if (with_cr) std::fputc('\r', file_);
  std::fclose(file_);
  file_ = nullptr;
}

MacroPlayer& macro_player() {
  static MacroPlayer p;
  return p;
}

MacroRecorder& macro_recorder() {
  static MacroRecorder r;
  return r;
}

}  // namespace telun::input
