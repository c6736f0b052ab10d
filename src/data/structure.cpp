// structure.cpp — accessors of the memory form of a structure.
#include "data/structure.h"

#include "data/field_types.h"

namespace telun::data {

// Decodes fields, names, value lists and computed texts from the array of 16-bit words that forms
// a structure. Lookups start at a field's descriptor, and its aux value leads on to lists and
// texts, counted in words from that descriptor. Nothing decoded is kept, so changes to the words
// show in the next call. Writing past the end enlarges the array and fills the gap with zeros.
void Structure::set_word(std::size_t i, std::uint16_t v) {
  if (i >= words_.size()) words_.resize(i + 1, 0);
  words_[i] = v;
}

void Structure::set_dword(std::size_t i, std::uint32_t v) {
  set_word(i, std::uint16_t(v));
  set_word(i + 1, std::uint16_t(v >> 16));
}

int Structure::name_words() const {
  // Eight words are fixed and an indexed name takes one more: a 12-word descriptor with an index
  // leaves 3 words, or 6 characters.
  return descriptor_length() - 8 - ((flags() & sf::kIndexedNames) ? 1 : 0);
}

bool Structure::has_system_fields() const {
  if (!(flags() & (sf::kSystemFieldsPlus | sf::kSystemFieldsTilde))) return false;
  const std::size_t at = descriptor_offset(user_field_count()) + 8;
  if (descriptor_length() < 10 || at + 1 >= words_.size()) return false;
  // Characters lie low byte first, so "#c" reads as 0x6323. The byte after 'v' is not compared.
  return word(at) == ('#' | ('c' << 8)) && (word(at + 1) & 0xFF) == 'v';
}

int Structure::directory_shift() const {
  const int s = (word(hw::kDirectory) >> 5) & 7;
  return s == 3 ? 3 : 2;
}

Field Structure::field(int i) const {
  Field f;
  const std::size_t d = descriptor_offset(i);
  // Type, subtype and format share this word: 0x1823 gives type 3, subtype 1 and format 3.
  const std::uint16_t w0 = word(d);
  f.type = w0 & 0x1F;
  f.subtype = (w0 >> 5) & 0x3F;
  f.format = w0 >> 11;
  f.position = word(d + 1);
  f.size = word(d + 2) & 0x7FF;
  f.decimals = word(d + 2) >> 11;
  f.layout = word(d + 3);
  f.aux = dword(d + 4);
  f.suffix = word(d + 6);
  f.width = word(d + 7);
  const int nw = name_words();
  for (int k = 0; k < nw * 2; ++k) {
    const std::uint16_t w = word(d + 8 + k / 2);
    f.name.push_back(char(k % 2 ? w >> 8 : w & 0xFF));
  }
  while (!f.name.empty() && (f.name.back() == ' ' || f.name.back() == '\0')) f.name.pop_back();
  if (flags() & sf::kIndexedNames) f.index = word(d + 8 + nw);
  return f;
}

int Structure::find_field(std::string_view name) const {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Compares exact case with names field() has already trimmed; the first match wins.
  for (int i = 0; i < field_count(); ++i)
    if (field(i).name == name) return i;
  return -1;
}

std::vector<std::pair<int, std::string>> Structure::value_list(int i) const {
  std::vector<std::pair<int, std::string>> out;
  const Field f = field(i);
  if (f.type != kValueList) return out;
  const std::size_t at = descriptor_offset(i) + f.aux;
  const int n = word(at), width = word(at + 1);
  // One word for the value plus the text rounded up to whole words: width 5 takes 1 + 3 = 4.
  const int entry_words = 1 + (width + 1) / 2;
  for (int e = 0; e < n; ++e) {
    const std::size_t base = at + 2 + std::size_t(e) * entry_words;
    // A list cut off by the end of the words returns the entries read so far.
    if (base + entry_words > words_.size()) break;
    std::string text;
    for (int k = 0; k < width; ++k) {
      const std::uint16_t w = word(base + 1 + k / 2);
      text.push_back(char(k % 2 ? w >> 8 : w & 0xFF));
    }
    out.emplace_back(word(base), std::move(text));
  }
  return out;
}

std::string Structure::computed_text(int i) const {
  const Field f = field(i);
  if (f.type != kComputed) return {};
  const std::size_t at = descriptor_offset(i) + f.aux;
  const int length = word(at + 1);
  std::string text;
  for (int k = 0; k < length && at + 20 + k / 2 < words_.size(); ++k) {
    const std::uint16_t w = word(at + 20 + k / 2);
    text.push_back(char(k % 2 ? w >> 8 : w & 0xFF));
  }
  return text;
}

int Structure::checksum_word() const {
  const std::uint32_t fixed = directory_levels() ? fixed_bytes() : record_bytes();
  // The last whole word of the fixed part, or of the whole record without directory levels: 100
  // bytes give word 49. Under 2 bytes the result is -1, which has_record_checksum takes as no
  // checksum.
  return int(fixed / 2) - 1;
}

bool Structure::has_record_checksum() const {
  return !(flags() & (sf::kDbase | sf::kForeign | sf::kExtensionTable)) &&
         checksum_word() >= 0;
}

}  // namespace telun::data
