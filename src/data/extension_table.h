// extension_table.h — the extension table kept in the trailer block of a table whose
// structure has one: a 16-bit entry count n, n key parts of 8 bytes, a 16-bit value, then
// n copies of the key fields' descriptors of 34 bytes each: 4 + 42 × n bytes in all, the
// size that places the record directory and the records after it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/structure.h"

namespace telun::data {

inline constexpr std::size_t kKeyPartBytes = 8;
inline constexpr std::size_t kExtensionFieldBytes = 34;
inline constexpr std::size_t kExtensionEntryBytes = kKeyPartBytes + kExtensionFieldBytes;

struct ExtensionEntry {
  std::array<std::uint8_t, kKeyPartBytes> key_part{};
  // The key field's type word with bits 8..10 cleared, then ten more words: descriptor words
  // 1..7 of the field (position, size, layout, auxiliary value, suffix, width) and three 0.
  std::array<std::uint16_t, 11> descriptor{};
  std::string name;  // 12 bytes, space-padded
};

struct ExtensionTable {
  std::uint16_t value = 0;  // carried as read
  std::vector<ExtensionEntry> entries;
};

std::size_t extension_table_bytes(std::size_t entries);
std::vector<std::uint8_t> encode_extension_table(const ExtensionTable& table);
// Nothing when the bytes are too short for the count they start with.
std::optional<ExtensionTable> decode_extension_table(const std::uint8_t* bytes, std::size_t size);
// The entry of a key field of the structure with its key part.
ExtensionEntry extension_entry(const Structure& s, int field, const std::array<std::uint8_t, kKeyPartBytes>& key_part);

}  // namespace telun::data
