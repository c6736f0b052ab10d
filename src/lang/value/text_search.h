// text_search.h — comparison and search of texts by bytes or by folded characters (upper
// case without accents, a zero byte counting as a blank).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace telun::lang {

enum class Fold : std::uint8_t { bytes, letters };

// Difference of the first differing pair over the common length, else the length
// difference (trailing blanks dropped first with trim).
std::int64_t compare_texts(std::string_view a, std::string_view b, Fold fold, bool trim);
// 1-based position of the first (last) occurrence of b in a; 0 when there is none or b is empty.
std::size_t find_text(std::string_view a, std::string_view b, Fold fold, bool from_end);
// 1-based position of the first (last) character of a that is (in_set) or is not in set.
std::size_t find_in_set(std::string_view a, std::string_view set, bool in_set, bool from_end);
std::string_view trim_trailing_blanks(std::string_view text);

}  // namespace telun::lang
