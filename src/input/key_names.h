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

}  // namespace telun::input
