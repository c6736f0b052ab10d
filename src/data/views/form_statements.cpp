// form_statements.cpp — _vstbegin f, t [, "title"] [, (condition)] with its definition lines
// up to `$`; _vst f runs the form; _vstclose f runs it once more and forgets it.
#include "data/views/form_statements.h"

#include <map>
#include <string>
#include <vector>

#include "data/table_statements.h"
#include "data/table_vars.h"
#include "data/views/form_run.h"
#include "lang/compile/statement_text.h"
#include "lang/value/expr_value.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/registry.h"
#include "screen/screen_args.h"
#include "shell/run_error.h"

namespace telun::data::views {
namespace {

using lang::Interpreter;
using lang::Outcome;
using lang::Statement;

// Holds the defined forms by name for as long as the program runs, and lets statements define, run
// and forget them. `_vstbegin` peeks its definition lines, parses and checks them, and stores the
// finished Form here; `_vst` and `_vstclose` look the name up and hand the stored Form to
// run_form. Map nodes stay where they are, so the reference a run holds stays good while a hook
// defines other forms. The running flag bars replacing or rerunning the form in use.
std::map<std::string, Form>& forms() {
  static std::map<std::string, Form> defined;
  return defined;
}

std::string name_arg(Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  const std::string name = lang::read_name(st.text, st.pos);
  if (name.empty()) raise_error(kErrBadArguments, std::string(st.text));
  return name;
}

// A parenthesised condition as written, parentheses included.
std::string condition_text(Statement& st) {
  // The position must be on the opening parenthesis. Parentheses between double quotes are not
  // counted, so (A=")") ends at its last character.
  const std::size_t start = st.pos;
  int depth = 0;
  bool quoted = false;
  for (; st.pos < st.text.size(); ++st.pos) {
    const char c = st.text[st.pos];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return std::string(st.text.substr(start, ++st.pos - start));
  }
  raise_error(kErrCloseParen, std::string(st.text.substr(start)));
}

Outcome stmt_vstbegin(Interpreter& in, Statement& st) {
  std::vector<std::string> lines;
  std::size_t index = in.line_index() + 1;
  std::string_view line;
  bool closed = false;
  // Peeking does not move the interpreter; index ends one past the `$` line and serves as the jump
  // target below.
  while (in.peek_line(index, line)) {
    ++index;
    if (lang::trim_left(line).starts_with('$')) {
      closed = true;
      break;
    }
    lines.emplace_back(line);
  }
  if (!closed) raise_error(kErrBlockEof, "_vstbegin");
  Form form;
  const std::string name = name_arg(st);
  if (!lang::comma(st)) raise_error(kErrBadArguments, std::string(st.text));
  form.table = name_arg(st);
  while (lang::comma(st)) {
    lang::skip_blanks(st.text, st.pos);
    if (st.pos < st.text.size() && st.text[st.pos] == '(') form.global_text = condition_text(st);
    else form.title = lang::eval_string(st.text, st.pos);
  }
  // These views point into lines, which must stay unchanged until the parse is done.
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  const DefinitionError e = parse_form_definition(views, form.definition);
  if (e.error) raise_error(e.error, e.detail);
  check_form_items(form);
  const auto old = forms().find(name);
  // Replacing a running form would overwrite the object run_form is working on. An error here or
  // earlier leaves the old definition in place.
  if (old != forms().end() && old->second.running) raise_error(kErrBadArguments, name);
  forms()[name] = std::move(form);
  in.jump_to({index, 0});
  return Outcome::jump;
}

Outcome run_named(Statement& st, bool forget) {
  const std::string name = name_arg(st);
  const auto found = forms().find(name);
  if (found == forms().end()) raise_error(kErrBadArguments, name);
  Form& form = found->second;
  if (form.running) raise_error(kErrBadArguments, name);
  FormOutcome r;
  {
    // The destructor clears the flag even when run_form throws; otherwise the form would be
    // refused from then on.
    struct Running {
      Form& form;
      explicit Running(Form& f) : form(f) { form.running = true; }
      ~Running() { form.running = false; }
    } running(form);
    r = run_form(form);
  }
  if (OpenTable* t = find_table(form.table)) set_status(*t, true);
  lang::set_system_int(lang::sv_symtyp, r.last_key);
  lang::set_system_int(lang::sv_exstat, r.writes);
  // Erasing comes last, because form refers into the map and its table name is used above.
  if (forget) forms().erase(name);
  return Outcome::next;
}

Outcome stmt_vst(Interpreter&, Statement& st) { return run_named(st, false); }
Outcome stmt_vstclose(Interpreter&, Statement& st) { return run_named(st, true); }

constexpr lang::StatementEntry kStatements[] = {
    {lang::Kw::file_vstbegin, stmt_vstbegin},
    {lang::Kw::file_vst, stmt_vst},
    {lang::Kw::file_vstclose, stmt_vstclose},
};

constexpr lang::Tables kFormTables{.statements = kStatements};

}  // namespace

void open_form_statements() { lang::open_tables(kFormTables); }

}  // namespace telun::data::views
