// builtins.cpp — dispatch of a function call to its implementation.
#include "lang/builtins.h"

#include "lang/builtin_args.h"
#include "lang/builtin_table.h"

namespace telun::lang {

BuiltinSettings& builtin_settings() {
  // Built on the first call, so it does not depend on the order in which other files' statics are
  // set up.
  static BuiltinSettings settings;
  return settings;
}

BuiltinHooks& builtin_hooks() {
  static BuiltinHooks hooks;
  return hooks;
}

std::optional<Value> call_builtin(std::string_view name, ArgumentReader& reader) {
  const std::optional<BuiltinId> id = find_builtin(name);
  // An unknown name returns before the reader is touched, leaving the arguments to the caller.
  if (!id) return std::nullopt;
  const BuiltinEntry& entry = builtin_table()[static_cast<int>(*id)];
  BuiltinArgs args(reader, entry.name);
  Value result = entry.impl(args);
  // Runs after the implementation, so arguments it did not read are passed over too.
  args.skip_rest();
  return result;
}

void install_builtins(EvalHooks& hooks) { hooks.builtin = &call_builtin; }

}  // namespace telun::lang
