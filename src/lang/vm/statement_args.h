// statement_args.h — what commands share in reading their arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace telun::lang {

// The integer part of the number expression at pos (blanks before it passed over), truncated
// toward zero; pos is left after it. No expression there (the statement ends) is error 103.
std::int64_t integer_at(std::string_view text, std::size_t& pos);

}  // namespace telun::lang
