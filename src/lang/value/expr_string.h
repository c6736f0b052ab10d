// expr_string.h — the string side of expressions: the `|` join and the comparison rules.
#pragma once

#include <string>
#include <string_view>

namespace telun::lang {

// Appends b to a after removing the trailing blanks of a (the `|` join).
void join_trimmed(std::string& a, std::string_view b);

}  // namespace telun::lang
