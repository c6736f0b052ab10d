// builtin_table.h — the built-in function table: function numbers, names, argument counts
// and the lookup of a name by its first four characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/value/eval_hooks.h"
#include "lang/value/value.h"

namespace telun::lang {

class BuiltinArgs;

enum class BuiltinId : std::uint8_t {
#define X(id, name, min_args) id,
#include "lang/vm/builtin_table.inc"
#undef X
};

inline constexpr int kBuiltinCount = 0
#define X(id, name, min_args) +1
#include "lang/vm/builtin_table.inc"
#undef X
    ;

struct BuiltinEntry {
  std::string_view name;
  std::uint8_t min_args;  // arguments the function cannot do without
};

using BuiltinImpl = Value (*)(BuiltinArgs&);

const std::array<BuiltinEntry, kBuiltinCount>& builtin_table();

// The first entry whose name equals the first four characters of name (lower case; a
// shorter name matches an entry whose remaining characters are blanks). The second pd and
// exp entries are never found.
std::optional<BuiltinId> find_builtin(std::string_view name);

// The implementation of a function, filled by the family that serves it (null: none yet),
// and its 64-bit form (null: none).
BuiltinImpl builtin_impl(BuiltinId id);
const FastBuiltin* builtin_fast(BuiltinId id);
void set_builtin_impl(BuiltinId id, BuiltinImpl impl, const FastBuiltin* fast = nullptr);

}  // namespace telun::lang
