// builtin_table.h — the built-in function table: function numbers, names, argument counts
// and the lookup of a name by its first four characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/value.h"

namespace telun::lang {

class BuiltinArgs;

enum class BuiltinId : std::uint8_t {
#define X(id, name, min_args, impl) id,
#include "lang/builtin_table.inc"
#undef X
};

inline constexpr int kBuiltinCount = 0
#define X(id, name, min_args, impl) +1
#include "lang/builtin_table.inc"
#undef X
    ;

struct BuiltinEntry {
  std::string_view name;
  std::uint8_t min_args;  // arguments the function cannot do without
  Value (*impl)(BuiltinArgs&);
};

const std::array<BuiltinEntry, kBuiltinCount>& builtin_table();

// The first entry whose name equals the first four characters of name (lower case; a
// shorter name matches an entry whose remaining characters are blanks). The second pd and
// exp entries are never found.
std::optional<BuiltinId> find_builtin(std::string_view name);

// Implementations, one per function (builtins_*.cpp).
#define X(id, name, min_args, impl) Value impl(BuiltinArgs& args);
#include "lang/builtin_table.inc"
#undef X

}  // namespace telun::lang
