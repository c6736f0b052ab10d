// key_names.h — the key name table: three-letter mnemonics and their key codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telun::input {

struct KeyName {
  const char* mnemonic;  // up to three characters
  std::uint32_t code;
};

// The whole table in its order.
std::size_t key_name_count();
const KeyName& key_name_at(std::size_t index);

// Code of a mnemonic (compared ignoring case and trailing blanks); nullopt when unknown.
std::optional<std::uint32_t> key_code_of(std::string_view mnemonic);
// The first mnemonic of a code ("" when none).
std::string_view mnemonic_of(std::uint32_t code);

// The display name of a key: " Alt+", " Ctrl+" or " Shift+" and the rest of its mnemonic
// (AF1 is " Alt+F1"), or a blank and the mnemonic; F0, FA and FB are shown as F10, F11 and
// F12. "" for a code without a mnemonic.
std::string key_display_name(std::uint32_t code);

}  // namespace telun::input
