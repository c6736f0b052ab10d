// key_names.cpp — lookups in the key name table.
#include "input/key_names.h"

#include <cctype>

namespace telun::input {
namespace {

constexpr KeyName kKeyNames[] = {
#include "input/key_names.inc"
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::size_t key_name_count() { return std::size(kKeyNames); }
const KeyName& key_name_at(std::size_t index) { return kKeyNames[index]; }

std::optional<std::uint32_t> key_code_of(std::string_view mnemonic) {
  const std::string_view want = trimmed(mnemonic);
  for (const auto& k : kKeyNames)
    if (same_name(k.mnemonic, want)) return k.code;
  return std::nullopt;
}

std::string_view mnemonic_of(std::uint32_t code) {
  for (const auto& k : kKeyNames)
    if (k.code == code && code != 0) return k.mnemonic;
  return {};
}

}  // namespace telun::input
