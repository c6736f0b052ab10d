// macros.cpp — .macro ... .end_macro definitions and the program's own key list (.my_key).
#include "lang/vm/macros.h"

#include "lang/compile/keyword_ids.h"
#include "lang/vm/builtin_args.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/libraries.h"
#include "lang/vm/statement_args.h"
#include "lang/compile/statement_text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {


// Shared: the keyboard's macro keys, used only by the main interpreter thread.
std::vector<int>& key_list() {
  static std::vector<int> keys;
  return keys;
}

bool is_macro_end(const RunLine& l) { return l.command() && is_command(l.line, Kw::end_macro); }

// .macro NAME: the lines up to .end_macro become the body of NAME; execution goes on after
// the .end_macro.
Outcome stmt_macro(Interpreter& in, Statement& st) {
  const std::string name(take_word(st.text, st.pos));
  if (name.empty() || !rest_trimmed(st.text, st.pos).empty()) raise_error(kErrMacroDefinition, name);
  Program& program = in.program();
  std::string body;
  std::size_t i = in.line_index() + 1;
  for (; program.has_line(i) && !is_macro_end(program.line(i)); ++i) {
    const TokenisedLine& l = program.line(i).line;
    (body += l.kind == LineKind::command ? statement_text(l) : l.args) += '\n';
  }
  if (!program.has_line(i)) raise_error(kErrMacroEnd, name);
  define_macro(name, std::move(body));
  in.jump_to({i + 1, 0});
  return Outcome::jump;
}

Outcome stmt_end_macro(Interpreter&, Statement&) { raise_error(kErrMacroEnd); }

// .my_key K1, K2, ... (at most 29 key codes) or .my_key # to clear the list.
Outcome stmt_my_key(Interpreter&, Statement& st) {
  skip_blanks(st.text, st.pos);
  std::vector<int> keys;
  if (st.pos < st.text.size() && st.text[st.pos] == '#') {
    ++st.pos;
  } else {
    while (st.pos < st.text.size() && st.text[st.pos] != ';') {
      const std::int64_t v = integer_part(eval_number(st.text, st.pos));
      if (keys.size() == kMaxOwnKeys || v < 0 || v > 0x7FFFFFFF) raise_error(kErrBadArguments);
      keys.push_back(static_cast<int>(v));
      skip_blanks(st.text, st.pos);
      if (st.pos >= st.text.size() || st.text[st.pos] != ',') break;
      ++st.pos;
    }
  }
  key_list() = std::move(keys);
  return Outcome::next;
}

}  // namespace

const std::vector<int>& own_keys() { return key_list(); }

namespace {

constexpr StatementEntry kStatements[] = {
    {Kw::macro, stmt_macro},
    {Kw::end_macro, stmt_end_macro},
    {Kw::my_key, stmt_my_key},
};

}  // namespace

Tables macro_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
