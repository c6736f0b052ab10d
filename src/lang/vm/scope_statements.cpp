// scope_statements.cpp — the scope commands: .global, .export, .exportg, .bglobal and
// .eglobal move variables between the levels of the variable area.
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/compile/statement_text.h"
#include "lang/value/variables.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// The variable name of the statement (element names evaluated).
std::string scope_name(Statement& st) {
  skip_blanks(st.text, st.pos);
  return read_target(st.text, st.pos).name;
}

// .global name, or .global prefix* for every variable of the level whose name starts so.
Outcome stmt_global(Interpreter&, Statement& st) {
  const std::string name = scope_name(st);
  const bool prefix = st.pos < st.text.size() && st.text[st.pos] == '*';
  if (prefix) ++st.pos;
  variables().make_global(name, prefix);
  return Outcome::next;
}

template <bool ToExposed>
Outcome stmt_export(Interpreter&, Statement& st) {
  variables().export_variable(scope_name(st), ToExposed);
  return Outcome::next;
}

template <bool On>
Outcome global_stores(Interpreter&, Statement&) {
  variables().set_global_stores(On);
  return Outcome::next;
}

constexpr StatementEntry kStatements[] = {
    {Kw::global, stmt_global},
    {Kw::export_, stmt_export<false>},
    {Kw::exportg, stmt_export<true>},
    {Kw::bglobal, global_stores<true>},
    {Kw::eglobal, global_stores<false>},
};

}  // namespace

Tables scope_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
