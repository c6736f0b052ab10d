// The state one interpreter thread owns: its variables, expression caches and evaluation depth.
#pragma once

#include <memory>

#include "lang/value/variables.h"

namespace telun::lang {

// The parsed expressions and assignments of one thread (kept by expr_parse.cpp).
struct ExpressionCaches;
struct ExpressionCachesDeleter {
  void operator()(ExpressionCaches* caches) const;
};

// What a thread running statements must not share with another: a worker thread makes its own
// and enters it with a ContextScope; a thread that enters none uses the main context.
class InterpreterContext {
 public:
  InterpreterContext();
  InterpreterContext(const InterpreterContext&) = delete;
  InterpreterContext& operator=(const InterpreterContext&) = delete;

  VariableArea variables;
  std::unique_ptr<ExpressionCaches, ExpressionCachesDeleter> expressions;
  int evaluation_depth = 0;  // evaluations running (their trees are not dropped meanwhile)
};

// The context of the main interpreter thread.
InterpreterContext& main_context();

// The context of this thread; null until it enters one or first asks (then the main one).
inline thread_local InterpreterContext* t_context = nullptr;

inline InterpreterContext& current_context() {
  InterpreterContext* c = t_context;
  if (!c) [[unlikely]] c = t_context = &main_context();
  return *c;
}

// Makes a context this thread's own while it lives; the previous one comes back after.
class ContextScope {
 public:
  explicit ContextScope(InterpreterContext& context) : previous_(t_context) { t_context = &context; }
  ~ContextScope() { t_context = previous_; }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  InterpreterContext* previous_;
};

// The variable area of this thread's context.
inline VariableArea& variables() { return current_context().variables; }

}  // namespace telun::lang
