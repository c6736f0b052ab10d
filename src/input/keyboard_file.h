// keyboard_file.h — keyboard files (".kla"): the text a key types, in their loaded form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telun::input {

// The loaded form: 512 16-bit entries (key code -> offset of its text in the form, 0 for
// none) followed by the texts, each after its length byte; 10 000 bytes in all.
class KeyboardFile {
 public:
  static constexpr std::size_t kFormSize = 10000;
  static constexpr std::size_t kEntries = 512;
  static constexpr std::size_t kTextLimit = 3974;

  // Parses a file's text: each line is a key (one character, or <code>), one blank, and the
  // text to the end of the line, in which <code> stands for a key code. false on a < without
  // its >, a missing blank, a key code beyond the table or texts past the limit (error 62).
  bool parse(std::string_view text);
  // The text of a key (internal bytes; a zero byte and the code less 256 for a key code
  // above 256); nullopt when the key has none.
  std::optional<std::string_view> text_of(std::uint32_t key) const;
  bool empty() const { return texts_used_ == 0; }
  const std::array<std::uint8_t, kFormSize>& form() const { return form_; }

 private:
  std::array<std::uint8_t, kFormSize> form_{};
  std::size_t texts_used_ = 0;
};

// The installed keyboard files (US, Czech, Slovak) and the active one.
struct Keyboards {
  std::array<KeyboardFile, 3> files;
  std::array<bool, 3> loaded{};
  int active = -1;  // -1: none
  const KeyboardFile* active_file() const { return active >= 0 && loaded[active] ? &files[active] : nullptr; }
  // Ctrl+F2: the next installed file; its letter from "ACSNW" (A none, C US, S Czech, N Slovak).
  char cycle();
};
Keyboards& keyboards();

// Loads a keyboard file (a name without extension gets ".kla") into the active slot (slot 0
// when none is active). 0, or -1 when the file is missing or malformed (error 62).
int load_keyboard_file(const std::string& host_path);

// The layout check: a layout name ("00000405") makes the US (409), Czech (405) or Slovak
// (41B) file active and reports the character-table variant (415 Polish, 40C French, 419
// Russian, 0 none). Returns whether anything changed.
bool apply_keyboard_layout(std::string_view layout_name, int& variant);

}  // namespace telun::input
