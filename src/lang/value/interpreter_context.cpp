// The main interpreter thread's context and the making of a new one.
#include "lang/value/interpreter_context.h"

namespace telun::lang {

std::unique_ptr<ExpressionCaches, ExpressionCachesDeleter> new_expression_caches();  // expr_parse.cpp

InterpreterContext::InterpreterContext() : expressions(new_expression_caches()) {}

InterpreterContext& main_context() {
  static InterpreterContext context;
  return context;
}

}  // namespace telun::lang
