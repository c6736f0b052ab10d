// builtin_table.cpp — the function table as data and its four-character lookup.
#include "lang/vm/builtin_table.h"

#include <cstring>

namespace telun::lang {
namespace {

// Four characters, blank padded, as one word.
std::uint32_t name_key(std::string_view name) {
  // Blanks make a short name comparable with a padded table entry; characters after the fourth are
  // ignored, so "SQRTX" and "sqrt" share a key.
  char key[4] = {' ', ' ', ' ', ' '};
  for (std::size_t i = 0; i < 4 && i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    key[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  std::uint32_t word;
  // Byte order does not matter, since keys are only compared with keys made here.
  std::memcpy(&word, key, 4);
  return word;
}

// The keys in an open-addressed table of function numbers; a name's first entry wins.
class NameIndex {
 public:
  NameIndex() {
    slots_.fill(kEmpty);
    for (int i = 0; i < kBuiltinCount; ++i) {
      const std::uint32_t key = name_key(builtin_table()[i].name);
      std::size_t s = start(key);
      while (slots_[s] != kEmpty && keys_[s] != key) s = (s + 1) & kMask;
      // A repeated key stops the probe at its occupied slot, so the later entry is skipped.
      if (slots_[s] == kEmpty) keys_[s] = key, slots_[s] = static_cast<std::int16_t>(i);
    }
  }
  int find(std::uint32_t key) const {
    // Has no bound of its own: it ends because the table always keeps empty slots.
    for (std::size_t s = start(key);; s = (s + 1) & kMask) {
      if (slots_[s] == kEmpty) return -1;
      if (keys_[s] == key) return slots_[s];
    }
  }

 private:
  static constexpr std::size_t kSize = 1024;  // well over twice the table: short probes
  static constexpr std::size_t kMask = kSize - 1;
  static constexpr std::int16_t kEmpty = -1;
  // Guarantees the empty slots on which both probe loops rely to stop.
  static_assert(kBuiltinCount * 2 < static_cast<int>(kSize));
  // The shift leaves the top 10 bits of the 32-bit product, 0 to 1023. It is tied to kSize: a
  // larger table needs a smaller shift to spread its starting slots.
  static std::size_t start(std::uint32_t key) { return (key * 2654435761u) >> 22 & kMask; }
  std::array<std::uint32_t, kSize> keys_{};
  std::array<std::int16_t, kSize> slots_{};
};

const NameIndex& name_index() {
  static const NameIndex index;
  return index;
}

}  // namespace

const std::array<BuiltinEntry, kBuiltinCount>& builtin_table() {
  // Expanded from the same list as BuiltinId, so an entry's index is its function number.
  static const std::array<BuiltinEntry, kBuiltinCount> table = {{
#define X(id, name, min_args) {name, min_args},
#include "lang/vm/builtin_table.inc"
#undef X
  }};
  return table;
}

namespace {
std::array<BuiltinImpl, kBuiltinCount> g_impls{};
std::array<const FastBuiltin*, kBuiltinCount> g_fast{};
}  // namespace

BuiltinImpl builtin_impl(BuiltinId id) { return g_impls[static_cast<int>(id)]; }
const FastBuiltin* builtin_fast(BuiltinId id) { return g_fast[static_cast<int>(id)]; }
// Replaces both forms together; leaving out fast clears an earlier 64-bit form.
void set_builtin_impl(BuiltinId id, BuiltinImpl impl, const FastBuiltin* fast) {
  g_impls[static_cast<int>(id)] = impl;
  g_fast[static_cast<int>(id)] = fast;
}

std::optional<BuiltinId> find_builtin(std::string_view name) {
  // Without this test an empty name would be looked up as four blanks.
  if (name.empty()) return std::nullopt;
  const int i = name_index().find(name_key(name));
  if (i < 0) return std::nullopt;
  return static_cast<BuiltinId>(i);
}

}  // namespace telun::lang
