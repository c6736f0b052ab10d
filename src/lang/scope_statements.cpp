// scope_statements.cpp — the scope commands: .global, .export, .exportg, .bglobal and
// .eglobal move variables between the levels of the variable area; .varsave, .varload and
// .varload+ move the current level to and from a file.
#include "lang/dispatch.h"
#include "lang/expr_value.h"
#include "lang/statement_text.h"
#include "lang/user_files.h"
#include "lang/variables.h"
#include "lang/varsave.h"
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

// The file name is the rest of the statement; one that cannot be made or read is error 11.
template <bool Save, bool Append = false>
Outcome stmt_variable_file(Interpreter&, Statement& st) {
  const std::string name(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  if (name.empty()) raise_error(kErrFileOpen);
  const std::string utf8 = os::internal_to_utf8(name);
  const bool done = Save ? save_variables(variables(), os::host_path_literal(utf8))
                         : load_variables(variables(), os::host_path(utf8), Append);
  if (!done) raise_error(kErrFileOpen, name);
  return Outcome::next;
}

}  // namespace

void register_scope_statements() {
  set_handler(1, 75, stmt_variable_file<true>);
  set_handler(1, 76, stmt_variable_file<false>);
  set_handler(1, 77, stmt_variable_file<false, true>);
  set_handler(6, 51, stmt_global);
  set_handler(6, 52, stmt_export<false>);
  set_handler(6, 59, stmt_export<true>);
  set_handler(6, 63, global_stores<true>);
  set_handler(6, 64, global_stores<false>);
}

}  // namespace telun::lang
