// field_statements.cpp — .asks(row, col, length[, attribute]) name and .askn( the same for a
// number: the variable's value is edited in place in a line field.
#include "ui/field_statements.h"

#include "lang/compile/statement_text.h"
#include "lang/value/expr_value.h"
#include "lang/value/number.h"
#include "lang/value/variables.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/registry.h"
#include "lang/vm/interpreter.h"
#include "platform/host.h"
#include "screen/screen.h"
#include "screen/screen_args.h"
#include "shell/run_error.h"
#include "ui/line_field.h"

namespace telun::ui {
namespace {

using lang::Interpreter;
using lang::Outcome;
using lang::Statement;

constexpr int kMaxFieldLength = 2048;

struct FieldPlaceArgs {
  int row = 0, col = 0, length = 1, attribute = -1;
  std::string picture;
  std::string name;
};

// Picture characters that mark editable places; any other character is fixed and shown.
bool editable_mark(char c) { return c == '9' || c == 'X' || c == 'x' || c == 'A' || c == 'a' || c == '#' || c == '_'; }

FieldPlaceArgs read_field_args(Statement& st) {
  FieldPlaceArgs a;
  a.row = lang::number_arg(st, lang::stop_at_paren);
  if (!lang::comma(st)) raise_error(kErrParamList);
  a.col = lang::number_arg(st, lang::stop_at_paren);
  if (!lang::comma(st)) raise_error(kErrParamList);
  a.length = std::clamp(lang::number_arg(st, lang::stop_at_paren), 1, kMaxFieldLength);
  if (lang::comma(st)) {
    lang::skip_blanks(st.text, st.pos);
    if (st.pos < st.text.size() && st.text[st.pos] != ',') a.attribute = lang::number_arg(st, lang::stop_at_paren);
    if (lang::comma(st)) a.picture = lang::string_arg(st, lang::stop_at_paren);
  }
  lang::close_paren(st);
  lang::skip_blanks(st.text, st.pos);
  a.name = lang::read_target(st.text, st.pos).name;
  return a;
}

// The variable's value as the field starts with it ("" when it has none of that kind).
std::string start_text(const std::string& name, bool number) {
  lang::VariableArea& v = lang::variables();
  const lang::Lookup l = v.find(name);
  if (!l.found) return {};
  if (number && l.type == lang::VarType::number) return lang::number_text(v.number_at(l.value));
  if (!number && l.type == lang::VarType::string) return std::string(v.string_at(l.value));
  return {};
}

void store_field_outcome(const FieldResult& r) {
  lang::variables().store_number("$symtyp", lang::Num::integer(r.last_key));
  lang::variables().store_number("$stav", lang::Num::integer(r.length < 0 ? 0 : 1));
}

template <bool Number>
Outcome stmt_ask_field(Interpreter&, Statement& st) {
  const FieldPlaceArgs a = read_field_args(st);
  std::string buffer = start_text(a.name, Number);
  buffer.resize(static_cast<std::size_t>(a.length), ' ');
  FieldOptions options;
  if (!a.picture.empty()) {
    options.picture.assign(static_cast<std::size_t>(a.length), false);
    for (std::size_t i = 0; i < options.picture.size() && i < a.picture.size(); ++i) {
      if (editable_mark(a.picture[i])) continue;
      options.picture[i] = true;
      buffer[i] = a.picture[i];
    }
  }
  for (;;) {
    const FieldResult r = edit_field(a.row, a.col, buffer, a.length, 0, -1, a.attribute, 0, options);
    store_field_outcome(r);
    if (r.length < 0) return Outcome::next;  // Esc: the variable stays as it was
    const std::string text = buffer.substr(0, static_cast<std::size_t>(r.length));
    if constexpr (Number) {
      const std::string_view t = lang::trim_blanks(text);
      lang::Num n = lang::Num::integer(0);
      std::size_t pos = 0;
      if (!t.empty() && (!lang::parse_number(t, pos, n) || pos != t.size())) {
        platform::host().beep();  // not a number: edited again
        continue;
      }
      lang::variables().store_number(a.name, n);
    } else {
      lang::variables().store_string(a.name, text);
    }
    return Outcome::next;
  }
}

// .password [character]: fields mask what is typed with the character (its first one); without
// one they show it again.
Outcome stmt_password(Interpreter&, Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  const std::string mask = st.pos < st.text.size() ? lang::string_arg(st) : std::string();
  screen::screen().mask_char = mask.empty() ? 0 : static_cast<std::int16_t>(static_cast<unsigned char>(mask[0]));
  return Outcome::next;
}

constexpr lang::StatementEntry kStatements[] = {
    {lang::Kw::password, stmt_password},
    {lang::Kw::asks_paren, stmt_ask_field<false>},
    {lang::Kw::askn_paren, stmt_ask_field<true>},
};

}  // namespace

lang::Tables field_statement_tables() { return {.statements = kStatements}; }

}  // namespace telun::ui
