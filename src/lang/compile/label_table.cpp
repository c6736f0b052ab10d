// label_table.cpp — label entries in memory and in the compiled file.
#include "lang/compile/label_table.h"

namespace telun::lang {

// Converts label entries to and from their stored bytes and looks labels up by name or by offset.
// stored_size and append_stored must agree on 8 bytes plus the name for each entry, because the
// compiler places the code by the stored size. parse reads back what append_stored wrote and
// refuses a table that is cut short or inconsistent. find and subroutine_at compare offsets, so
// these must be filled in first.
std::size_t LabelTable::stored_size() const {
  std::size_t n = 0;
  for (const auto& e : entries) n += e.name.size() + 8;
  return n;
}

void LabelTable::append_stored(std::string& out) const {
  for (const auto& e : entries) {
    // A single length byte limits names to 255 bytes, which CompileSink::label enforces while
    // collecting.
    out += static_cast<char>(e.name.size());
    out += e.name;
    out += static_cast<char>(e.flags);
    out += '\0';
    out += static_cast<char>(e.line & 0xFF);
    out += static_cast<char>(e.line >> 8);
    for (int i = 0; i < 3; ++i) out += static_cast<char>((e.offset >> (8 * i)) & 0xFF);
  }
}

std::optional<LabelTable> LabelTable::parse(std::string_view s, std::uint32_t min_offset,
                                            std::uint32_t max_offset) {
  LabelTable table;
  std::size_t pos = 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  while (pos < s.size()) {
    const std::size_t n = byte(pos);
    // Tested before the fields are read, so the reads below stay inside `s`; a 3-byte name needs
    // 11 bytes.
    if (pos + n + 8 > s.size()) return std::nullopt;
    LabelEntry e;
    e.name.assign(s.substr(pos + 1, n));
    const std::size_t f = pos + 1 + n;
    e.flags = byte(f);
    e.line = static_cast<std::uint16_t>(byte(f + 2) | byte(f + 3) << 8);
    e.offset = byte(f + 4) | byte(f + 5) << 8 | static_cast<std::uint32_t>(byte(f + 6)) << 16;
    if (e.offset < min_offset || e.offset > max_offset) return std::nullopt;
    // End and numbering entries must be nameless, and all others must have a name.
    if ((n == 0) != (e.flags == kLabelEnd || is_numbering(e))) return std::nullopt;
    table.entries.push_back(std::move(e));
    pos += n + 8;
  }
  return table;
}

int LabelTable::find(std::string_view name, int header, std::uint32_t after) const {
  const int count = static_cast<int>(entries.size());
  auto next_of = [&](auto&& wanted, int from, int to, std::uint32_t past) {
    int first = -1;
    for (int i = from; i < to; ++i) {
      if (!wanted(entries[i])) continue;
      if (entries[i].offset > past) return i;
      if (first < 0) first = i;
    }
    return first;
  };
  auto named = [&](const LabelEntry& e) { return e.name == name && e.flags != kLabelEnd; };
  if (header >= 0) {
    // The subroutine's own labels run from its header up to the next end entry.
    int end = header;
    while (end < count && entries[end].flags != kLabelEnd) ++end;
    const int i = next_of(named, header, end, after);
    if (i >= 0) return i;
  }
  auto global = [&](const LabelEntry& e) { return named(e) && !(e.flags & kLabelLocal); };
  return next_of(global, 0, count, header >= 0 ? UINT32_MAX : after);
}

int LabelTable::subroutine_at(std::uint32_t offset) const {
  int header = -1;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const auto& e = entries[i];
    // Stopping here counts on ascending offsets. An end entry exactly at `offset` does not yet
    // close the subroutine, so its own position still belongs to it.
    if (e.offset > offset) break;
    if (e.flags == kLabelHeader) header = i;
    else if (e.flags == kLabelEnd && e.offset < offset) header = -1;
  }
  return header;
}

}  // namespace telun::lang
