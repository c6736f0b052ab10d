// label_table.h — the label table of a compiled program: entries, lookup and stored form.
//
// Entry: name length n (0 for an .end_call and a numbering entry), lower-case name, flags, a reserved 0, the
// 16-bit source line, the 24-bit offset from the start of the file (all little-endian).
// A lookup inside a subroutine starts at its header entry so that local labels come first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::lang {

inline constexpr std::uint8_t kLabelAlone = 1;   // the label stands alone on its line
inline constexpr std::uint8_t kLabelLocal = 2;   // inside a subroutine body
inline constexpr std::uint8_t kLabelHeader = 4;  // subroutine header (offset: its parameter list)
inline constexpr std::uint8_t kLabelEnd = 8;     // .end_call
inline constexpr std::uint8_t kLabelBody = kLabelAlone | kLabelLocal;  // start of a body
// An entry without a name that numbers lines: the line at its offset has the source line
// number of the entry, and the lines after it count on by one, or, with kLabelHeld, keep
// that number (the lines of an include). Written only where plain counting would be wrong.
inline constexpr std::uint8_t kLabelNumbering = 16;
inline constexpr std::uint8_t kLabelHeld = 1;

struct LabelEntry {
  std::string name;
  std::uint8_t flags = 0;
  std::uint16_t line = 0;
  std::uint32_t offset = 0;
  bool operator==(const LabelEntry&) const = default;
};

inline bool is_numbering(const LabelEntry& e) {
  return e.name.empty() && (e.flags & ~kLabelHeld) == kLabelNumbering;
}

class LabelTable {
 public:
  std::vector<LabelEntry> entries;

  std::size_t stored_size() const;
  void append_stored(std::string& out) const;
  // Parses `size` bytes of entries; offsets must lie in [min_offset, max_offset].
  // Returns nullopt for a malformed table.
  static std::optional<LabelTable> parse(std::string_view stored, std::uint32_t min_offset,
                                         std::uint32_t max_offset);

  // Index of the label `name` (lower case) seen from inside the subroutine whose header
  // entry is `header` (-1: outside any): its own labels first, then the global ones. Of
  // several labels of the name, the first whose offset lies after `after` is taken, else
  // the first (a jump finds the next one from its line, wrapping round); global labels
  // seen from inside a subroutine are taken from the start.
  int find(std::string_view name, int header = -1, std::uint32_t after = UINT32_MAX) const;
  // The header entry of the subroutine that contains `offset` (-1 when none).
  int subroutine_at(std::uint32_t offset) const;
};

}  // namespace telun::lang
