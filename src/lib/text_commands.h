// text_commands.h — the word splitting behind .parse.
#pragma once

#include <string>
#include <string_view>

namespace telun::lang {

// The first word of line (separator characters skipped before it) into word; returns where
// the rest starts (the separators after the word skipped).
std::size_t parse_word(std::string_view line, std::string_view separators, std::string& word);

}  // namespace telun::lang
