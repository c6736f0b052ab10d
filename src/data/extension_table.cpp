// extension_table.cpp — the trailer's extension table, bytes to entries and back.
#include "data/extension_table.h"

#include <algorithm>

namespace telun::data {

namespace {
// Packs an extension table into one flat byte run and reads it back. The key parts of all entries
// come first, then the shared value, then a descriptor and name block for each entry, so encoding
// and decoding both walk the entries twice and must step by the same widths. An entry built from a
// structure field has the shape that encoding expects.
constexpr std::size_t kNameBytes = 12;
}

std::size_t extension_table_bytes(std::size_t entries) { return 4 + kExtensionEntryBytes * entries; }

std::vector<std::uint8_t> encode_extension_table(const ExtensionTable& table) {
  const std::size_t n = table.entries.size();
  // With two entries this is 88 bytes: key parts from offset 2, the value at 18, descriptor blocks
  // at 20 and 54.
  std::vector<std::uint8_t> out(extension_table_bytes(n), 0);
  put16(out.data(), std::uint32_t(n));
  std::uint8_t* p = out.data() + 2;
  for (const ExtensionEntry& e : table.entries) p = std::copy(e.key_part.begin(), e.key_part.end(), p);
  put16(p, table.value);
  p += 2;
  for (const ExtensionEntry& e : table.entries) {
    for (std::size_t k = 0; k < e.descriptor.size(); ++k) put16(p + 2 * k, e.descriptor[k]);
    std::uint8_t* name = p + 2 * e.descriptor.size();
    std::fill_n(name, kNameBytes, ' ');
    // A name over 12 bytes is cut; a shorter one keeps the spaces just filled in.
    std::copy_n(e.name.begin(), std::min(e.name.size(), kNameBytes), name);
    p += kExtensionFieldBytes;
  }
  return out;
}

std::optional<ExtensionTable> decode_extension_table(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return std::nullopt;
  const std::size_t n = get16(bytes);
  // Checked before anything is sized or read by the count; bytes beyond the table are ignored.
  if (size < extension_table_bytes(n)) return std::nullopt;
  ExtensionTable table;
  table.entries.resize(n);
  const std::uint8_t* p = bytes + 2;
  for (ExtensionEntry& e : table.entries) {
    std::copy_n(p, kKeyPartBytes, e.key_part.begin());
    p += kKeyPartBytes;
  }
  table.value = get16(p);
  p += 2;
  for (ExtensionEntry& e : table.entries) {
    for (std::size_t k = 0; k < e.descriptor.size(); ++k) e.descriptor[k] = get16(p + 2 * k);
    e.name.assign(reinterpret_cast<const char*>(p + 2 * e.descriptor.size()), kNameBytes);
    while (!e.name.empty() && e.name.back() == ' ') e.name.pop_back();
    p += kExtensionFieldBytes;
  }
  return table;
}

ExtensionEntry extension_entry(const Structure& s, int field, const std::array<std::uint8_t, kKeyPartBytes>& key_part) {
  ExtensionEntry e;
  e.key_part = key_part;
  const std::size_t at = s.descriptor_offset(field);
  e.descriptor[0] = std::uint16_t(s.word(at) & ~0x0700);
  // Words 8 to 10 stay zero from the entry's initialiser.
  for (int k = 1; k <= 7; ++k) e.descriptor[std::size_t(k)] = s.word(at + std::size_t(k));
  e.name = s.field(field).name;
  return e;
}

}  // namespace telun::data
