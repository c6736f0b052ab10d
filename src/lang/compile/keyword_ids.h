// keyword_ids.h — the names of the command classes and commands, and what the keyword table
// says of each command. All of it is made from keywords.tbl by the build (keyword_gen), which
// also documents how a keyword's name is formed (.if is Kw::if_, %akk is Kw::call_akk).
#pragma once

#include <cstddef>
#include <cstdint>

namespace telun::lang {

enum class KeywordClass : std::uint8_t {
#include "lang/compile/keyword_classes.inc"
};

// One name per keyword; the spellings of one command share its value, class << 8 | code.
enum class Kw : std::uint16_t {
#include "lang/compile/keyword_ids.inc"
};

#include "lang/compile/keyword_limits.inc"

// Codes a class can hold in the statement tables; every keyword's code is below it.
inline constexpr int kCommandCodes = 106;
static_assert(kHighestKeywordCode < kCommandCodes, "a keyword's code must be below kCommandCodes");

constexpr std::uint8_t class_of(Kw k) { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(k) >> 8); }
constexpr std::uint8_t code_of(Kw k) { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(k) & 0xFF); }
constexpr std::uint8_t class_number(KeywordClass c) { return static_cast<std::uint8_t>(c); }

// Whether a line or statement (anything with cls and code) is the command k.
template <class Line>
constexpr bool is_command(const Line& l, Kw k) {
  return l.cls == class_of(k) && l.code == code_of(k);
}
template <class Line>
constexpr bool in_class(const Line& l, KeywordClass c) {
  return l.cls == class_number(c);
}

// The block of lines a command opens.
enum class Opens : std::uint8_t { nothing, module, table, print_list, macro, menu, data, raw_rows };

struct CommandTraits {
  bool keeps_blanks = false;   // the trailing blanks of its arguments are data
  bool raw_rows = false;       // a block of raw rows goes on after it
  Opens opens = Opens::nothing;
  bool statement = true;       // false: it cannot start a statement
  std::uint16_t bang = 0;      // after `!.`: the command it stands for (class << 8 | code), 0: itself
};

constexpr CommandTraits command_traits(int cls, int code) {
#include "lang/compile/keyword_traits.inc"
}

}  // namespace telun::lang
