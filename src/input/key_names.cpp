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

std::string key_display_name(std::uint32_t code) {
  std::string_view name = mnemonic_of(code);
  if (name.empty()) return {};
  std::string out = " ";
  // Three-letter names of modifier combinations: A Alt, C Ctrl, S Shift and the key; Alt and
  // Ctrl with a letter or digit double their first letter (AAB, AA1, CCB).
  const bool combination = name.size() == 3 && code < 990 && (name[0] == 'A' || name[0] == 'C' || name[0] == 'S');
  if (combination) {
    out = name[0] == 'A' ? " Alt+" : name[0] == 'C' ? " Ctrl+" : " Shift+";
    name.remove_prefix(name[1] == name[0] && name[0] != 'S' ? 2 : 1);
  }
  if (name == "F0") name = "F10";
  else if (name == "FA") name = "F11";
  else if (name == "FB") name = "F12";
  out += name;
  return out;
}

}  // namespace telun::input
