// statement_plan.cpp — what planners share (the planners' table is the statement table of
// dispatch.cpp).
#include "lang/vm/statement_plan.h"

#include "lang/vm/interpreter.h"

namespace telun::lang {

void plan_end_at(const Statement& st, PlanStep& step) {
  step.end = static_cast<std::uint32_t>(st.pos);
  // A `;` that ends the line leads to the next line, as no `;` does.
  step.semicolon = st.pos + 1 < st.text.size() && st.text[st.pos] == ';';
}

}  // namespace telun::lang
