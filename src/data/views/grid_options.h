// grid_options.h — the two parameter lines of `%grd`: the option line of two-letter
// mnemonics in 21 slots, and the table-and-layout line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telun::data::views {

// The browser's option mnemonics; a mnemonic's position is its slot.
inline constexpr std::string_view kGridOptionKeys = "nakbbknuvmntvsakdpetpouowizpnepbppbcmnskww";
// The per-column option mnemonics of the layout file.
inline constexpr std::string_view kColumnOptionKeys = "hlqaptnpkjhknubpcofglfalcradjzxbpozfwmpbkkhvcs";

enum GridOption : int {
  kOptHeading = 0,      // na: a heading line follows the table line
  kOptKeepBuffer,       // kb: keep the record buffer as the program left it for a new record
  kOptStartAtEnd,       // bk: open at the last record
  kOptNoAppend,         // nu: no new records
  kOptClearAfterAppend, // vm: clear the input buffer after a record is appended
  kOptTitle,            // nt: a heading line follows the table line (as na)
  kOptColumnWidth,      // vs: the widest a column is shown (cells)
  kOptStartRecord,      // ak: open at this record
  kOptShowDeleted,      // dp: deleted records are shown (and can be restored)
  kOptEditFirst,        // et: start editing the first cell at once
  kOptRows,             // po: rows of the window (0: to the screen's bottom)
  kOptTop,              // uo: top row of the window
  kOptLeft,             // wi: left column of the window
  kOptNoDelete,         // zp: no deleting
  kOptReadOnly,         // ne: no editing at all
  kOptNoPrint,          // pb: no printing or copying
  kOptNoLayoutSave,     // pp: the layout is never saved
  kOptColour,           // bc: colour code (2 and more: three digits, hundreds × 64 + tens × 8 + units)
  kOptMenu,             // mn: 1 the hint line, 2 the browser menu (default 3)
  kOptFixed,            // sk: leading columns fixed against horizontal scrolling
  kOptWidth,            // ww: columns of the window (0: to the screen's right edge)
  kGridOptionCount
};

struct GridOptions {
  std::array<std::uint16_t, kGridOptionCount> slot{};
  std::array<bool, kGridOptionCount> given{};
  bool has(GridOption o) const { return given[o] && slot[o] != 0; }
  std::uint16_t value(GridOption o) const { return slot[o]; }
  bool menu_enabled() const { return (slot[kOptMenu] & 2) != 0; }
  bool hint_line() const { return (slot[kOptMenu] & 1) != 0; }
  // Whether the module reads the heading line after the table line.
  bool wants_heading() const { return given[kOptHeading] || given[kOptTitle]; }
};

// Parses "mn:3,sk:1 dp." style lines: a mnemonic, optionally `:` (or nothing) and a
// number, separated by blanks or commas, ended by the line's end or a `.`. A mnemonic alone
// sets 1. Unknown mnemonics are skipped.
GridOptions parse_grid_options(std::string_view line);

// Parses a column's options from the layout: mnemonic index → value (text values of `co`
// in double quotes with doubled quotes inside go to `text`).
int option_index(std::string_view keys, std::string_view mnemonic);

// A colour code of the options: 0 and 1 as they are, others read as three octal digits.
std::uint16_t colour_of_code(std::uint16_t code);

struct GridTarget {
  std::string table;      // with ".rda" added when it ended in `*`
  std::string layout;     // with ".grd" added when it had no extension
  std::string condition;  // the global condition (third part), may be empty
};

// "name*,layout[,condition]": internal text.
GridTarget parse_grid_target(std::string_view line);

}  // namespace telun::data::views
