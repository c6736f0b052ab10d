// builtin_functions.cpp — hands the function table its implementations.
#include "lib/builtin_functions.h"

namespace telun::lang {

void register_builtin_functions() {
#define X(id, name, min_args, impl) set_builtin_impl(BuiltinId::id, &impl);
#include "lang/vm/builtin_table.inc"
#undef X
}

}  // namespace telun::lang
