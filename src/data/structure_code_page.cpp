// structure_code_page.cpp — code pages of structures: text fields and loaded names.
#include "data/structure_code_page.h"

#include <string>
#include <vector>

#include "data/computed_items.h"
#include "data/field_types.h"
#include "data/table_settings.h"
#include "screen/charset.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Converts `bytes` bytes of text packed two to a word, low byte first, starting at word `at`.
void convert_words(Structure& s, std::size_t at, std::size_t bytes, int from, int to) {
  std::vector<unsigned char> text(bytes);
  for (std::size_t k = 0; k < bytes; ++k) text[k] = static_cast<unsigned char>(s.word(at + k / 2) >> (k % 2 ? 8 : 0));
  screen::convert_text(text.data(), text.size(), from, to);
  for (std::size_t k = 0; k < bytes; k += 2) {
    // With an odd byte count the last high byte lies outside the text, so its stored value is
    // kept.
    const std::uint16_t high = k + 1 < bytes ? std::uint16_t(text[k + 1] << 8) : (s.word(at + k / 2) & 0xFF00);
    s.set_word(at + k / 2, std::uint16_t(text[k] | high));
  }
}

// Expects the expression text to be converted already, as it compiles what the block holds now.
// The new code goes over the old in place, since growing the block would shift what lies behind it
// and upset the relative aux offsets.
void recompile(Structure& s, int field, const std::string& name) {
  const Field f = s.field(field);
  const std::size_t block = s.descriptor_offset(field) + f.aux;
  const std::size_t code_at = block + s.word(block + 2);
  // The stored byte length rounded up to whole words: 5 bytes of code leave room for 6.
  const std::size_t room = (std::size_t(s.word(block + 3)) + 1) / 2 * 2;
  const std::vector<std::uint8_t> code = compile_computed_item(s.computed_text(field), f.subtype, f.decimals);
  if (code.empty()) return;  // no compiler: the stored code stays
  if (code.size() > room || code_at + room / 2 > s.words().size()) {
    if (settings().warning) settings().warning(kComputedItemMismatch);
    raise_error(kErrStructureMismatch, name);
  }
  // Runs over the whole room, so that words left over from longer old code become zero.
  for (std::size_t k = 0; k < room; k += 2) {
    const std::uint16_t lo = k < code.size() ? code[k] : 0;
    const std::uint16_t hi = k + 1 < code.size() ? code[k + 1] : 0;
    s.set_word(code_at + k / 2, std::uint16_t(lo | hi << 8));
  }
  s.set_word(block + 3, std::uint16_t(code.size()));
}

}  // namespace

void set_code_page(Structure& s, int code_page) {
  s.set_word(hw::kFlags, std::uint16_t((s.flags() & 0x0FFF) | (code_page & 0xF) << 12));
  set_text_code_page(s, code_page);
}

void set_text_code_page(Structure& s, int code_page) {
  const auto cp = std::uint16_t(code_page & 0xF);
  for (int i = 0; i < s.field_count(); ++i) {
    const std::size_t at = s.descriptor_offset(i);
    // In other types bits 12..15 belong to the format value and must stay as they are.
    if (has_code_page(s.word(at) & 0x1F)) s.set_word(at, std::uint16_t((s.word(at) & 0x0FFF) | cp << 12));
  }
}

void adapt_to_run_code_page(Structure& s, const std::string& name) {
  const int from = s.code_page(), to = screen::internal_code_page();
  // Code page numbers 8 to 15 in the flags leave the structure unconverted.
  if (from == to || from > 7) return;
  const std::size_t name_bytes = std::size_t(s.name_words()) * 2;
  for (int i = 0; i < s.field_count(); ++i) {
    // The name starts at word 8 of the descriptor. The index word of indexed-name structures
    // follows it and is not counted in name_words(), so it is not converted as text.
    convert_words(s, s.descriptor_offset(i) + 8, name_bytes, from, to);
    const Field f = s.field(i);
    if (f.type != kComputed) continue;
    const std::size_t block = s.descriptor_offset(i) + f.aux;
    // The block's 20 head words must lie inside the structure before its text length and code
    // offset are used.
    if (block + 20 > s.words().size()) raise_error(kErrStructureMismatch, name);
    convert_words(s, block + 20, s.word(block + 1), from, to);
    recompile(s, i, name);
  }
  // Set after the loop, because the flags state the code page of the names. A second call then
  // finds both pages equal and returns at once.
  s.set_word(hw::kFlags, std::uint16_t((s.flags() & 0x0FFF) | to << 12));
}

}  // namespace telun::data
