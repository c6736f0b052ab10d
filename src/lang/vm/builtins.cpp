// builtins.cpp — dispatch of a function call to its implementation.
#include "lang/vm/builtins.h"

#include "lang/vm/builtin_args.h"
#include "lang/vm/builtin_table.h"
#include "lang/vm/dispatch.h"
#include "shell/run_error.h"

namespace telun::lang {

// Shared: settings of the run, written only by the main interpreter thread.
BuiltinSettings& builtin_settings() {
  static BuiltinSettings settings;
  return settings;
}

// Shared: filled once at start-up before any interpreter thread runs, read-only after.
BuiltinHooks& builtin_hooks() {
  static BuiltinHooks hooks;
  return hooks;
}

std::optional<Value> call_builtin(std::string_view name, ArgumentReader& reader) {
  const std::optional<BuiltinId> id = find_builtin(name);
  if (!id) return std::nullopt;
  const BuiltinEntry& entry = builtin_table()[static_cast<int>(*id)];
  const BuiltinImpl impl = builtin_impl(*id);
  if (!impl) raise_error(kErrNotAvailable);
  BuiltinArgs args(reader, entry.name);
  Value result = impl(args);
  args.skip_rest();
  return result;
}

namespace {

const FastBuiltin* fast_builtin_named(std::string_view name) {
  const std::optional<BuiltinId> id = find_builtin(name);
  return id && builtin_impl(*id) ? builtin_fast(*id) : nullptr;
}

}  // namespace

void install_builtins(EvalHooks& hooks) {
  hooks.builtin = &call_builtin;
  hooks.fast_builtin = &fast_builtin_named;
}

}  // namespace telun::lang
