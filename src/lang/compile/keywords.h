// keywords.h — the keyword table of the statement language and the lookup of a line's command.
//
// The table (keywords.tbl, expanded by the build) holds every keyword with its command class
// and code. It is sorted by text in byte order and searched by binary search on the
// lower-cased start of a line; the longest matching keyword wins. The compiler and the
// interpreter classify lines with the same function, classify_statement().
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace telun::lang {

struct Keyword {
  std::string text;     // as matched: `~` already turned into `\`, without the `^` mark
  std::uint8_t cls = 0;
  std::uint8_t code = 0;
  bool alone = false;   // must be followed by a blank, `,`, `;` or the end of the line
};

// The whole table, sorted by text (byte order).
std::span<const Keyword> keyword_table();

// The longest keyword at the start of `text` (no blanks skipped), honouring `alone`.
// only_class >= 0 restricts the search to that class (option names of .enable/.disable).
const Keyword* match_keyword(std::string_view text, int only_class = -1);

// Class-0 codes of lines that start with no keyword.
inline constexpr std::uint8_t kPlainLine = 0;
inline constexpr std::uint8_t kLastDriveLine = 25;  // codes 0..25: a drive change `a:` .. `z:`
inline constexpr std::uint8_t kPercentLine = 37;    // a line holding only `%`

// What a statement line starts with.
struct StatementClass {
  std::uint8_t cls = 0;
  std::uint8_t code = kPlainLine;
  std::size_t keyword_start = 0;  // after leading blanks (and a `!` looked through)
  std::size_t args_start = 0;     // first byte after the keyword (class 0: the text itself)
  bool dot_unknown = false;       // starts with `.` or `!.` but matches no keyword
  const Keyword* keyword = nullptr;
};

// Applies the matching rules: leading blanks, the `!.` prefix and its two meaning changes,
// the `:=` / `=` assignment rule, the lone `%` and the drive change `x:`.
StatementClass classify_statement(std::string_view line);

// Whether a byte is a blank between words (space or tab).
inline bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// Whether `text`, after leading blanks, begins with `word` (lower case), ignoring ASCII case.
bool begins_with_word(std::string_view text, std::string_view word);

}  // namespace telun::lang
