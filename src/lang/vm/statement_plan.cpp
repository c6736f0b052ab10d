// statement_plan.cpp — the planners of the command families by class and code.
#include "lang/vm/statement_plan.h"

#include "lang/vm/dispatch.h"
#include "lang/vm/interpreter.h"

namespace telun::lang {
namespace {

Planner g_planners[kHandlerClasses * kHandlerCodes];

}  // namespace

void set_planner(int cls, int code, Planner planner) {
  if (const int i = statement_slot(cls, code); i >= 0) g_planners[i] = planner;
}

Planner planner_of(int cls, int code) {
  const int i = statement_slot(cls, code);
  return i >= 0 ? g_planners[i] : nullptr;
}

void plan_end_at(const Statement& st, PlanStep& step) {
  step.end = static_cast<std::uint32_t>(st.pos);
  // A `;` that ends the line leads to the next line, as no `;` does.
  step.semicolon = st.pos + 1 < st.text.size() && st.text[st.pos] == ';';
}

}  // namespace telun::lang
