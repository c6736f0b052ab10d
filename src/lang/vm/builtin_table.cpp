// builtin_table.cpp — the function table as data and its four-character lookup.
#include "lang/vm/builtin_table.h"

#include <cstring>

namespace telun::lang {
namespace {

// Four characters, blank padded, as one word.
std::uint32_t name_key(std::string_view name) {
  char key[4] = {' ', ' ', ' ', ' '};
  for (std::size_t i = 0; i < 4 && i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    key[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  std::uint32_t word;
  std::memcpy(&word, key, 4);
  return word;
}

const std::array<std::uint32_t, kBuiltinCount>& name_keys() {
  static const auto keys = [] {
    std::array<std::uint32_t, kBuiltinCount> k{};
    for (int i = 0; i < kBuiltinCount; ++i) k[i] = name_key(builtin_table()[i].name);
    return k;
  }();
  return keys;
}

}  // namespace

const std::array<BuiltinEntry, kBuiltinCount>& builtin_table() {
  static const std::array<BuiltinEntry, kBuiltinCount> table = {{
#define X(id, name, min_args) {name, min_args},
#include "lang/vm/builtin_table.inc"
#undef X
  }};
  return table;
}

namespace {
std::array<BuiltinImpl, kBuiltinCount> g_impls{};
}  // namespace

BuiltinImpl builtin_impl(BuiltinId id) { return g_impls[static_cast<int>(id)]; }
void set_builtin_impl(BuiltinId id, BuiltinImpl impl) { g_impls[static_cast<int>(id)] = impl; }

std::optional<BuiltinId> find_builtin(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::uint32_t key = name_key(name);
  const auto& keys = name_keys();
  for (int i = 0; i < kBuiltinCount; ++i)
    if (keys[i] == key) return static_cast<BuiltinId>(i);
  return std::nullopt;
}

}  // namespace telun::lang
