// keyboard_macros.h — keyboard macro files: playing them in place of the keyboard and
// recording the keys read into one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace telun::input {

// A macro file is text: plain characters type themselves (CR and LF are skipped, code 26
// ends it); a byte 1 and a three-character mnemonic is a key of the key name table. The
// pseudo-keys: TIM and two digits set the delay between replayed keys in tenths of a
// second; TXT types the rest of its line (shown on the bottom line); REM is a remark to the
// end of its line; KEY, a character and a blank wait for the user to press that key.
class MacroPlayer {
 public:
  struct Item {
    enum Kind { key, wait_for_key, end } kind = end;
    std::uint32_t code = 0;
  };
  // Plays the bytes of a macro file (the run time reads the file).
  void start(std::string text);
  void stop() { text_.clear(), pos_ = 0, playing_ = false; }
  bool playing() const { return playing_; }
  // The next item; `end` once the file is used up (playing stops).
  Item next();
  int delay_tenths() const { return delay_tenths_; }
  // Shows the text of a TXT item (the bottom line of the screen).
  std::function<void(std::string_view)> show_text;

 private:
  std::string text_;
  std::size_t pos_ = 0;
  bool playing_ = false;
  int delay_tenths_ = 0;
  std::string typing_;  // the rest of a TXT line
};

// Writes the keys read into a macro file: a character 32..255 as itself (a keypad key
// without its flag), other keys as a byte 1 and their mnemonic (blank-padded to three),
// keys without a mnemonic not at all.
class MacroRecorder {
 public:
  ~MacroRecorder() { stop(); }
  bool start(const std::string& host_path);
  bool recording() const { return file_ != nullptr; }
  void record(std::uint32_t key);
  // Ctrl+A ends the recording with a carriage return.
  void stop(bool with_cr = false);

 private:
  std::FILE* file_ = nullptr;
};

MacroPlayer& macro_player();
MacroRecorder& macro_recorder();

}  // namespace telun::input
