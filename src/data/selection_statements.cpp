// selection_statements.cpp — counting and summing the records of a table that satisfy record
// conditions, in one pass over the table.
#include "data/selection_statements.h"

#include <memory>
#include <string>
#include <vector>

#include "data/column_statistics.h"
#include "data/field_numbers.h"
#include "data/field_types.h"
#include "data/record_scan.h"
#include "data/table_conditions.h"
#include "data/table_vars.h"
#include "lang/compile/keyword_ids.h"
#include "lang/compile/keywords.h"
#include "lang/compile/statement_text.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "lang/vm/builtins.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/registry.h"
#include "lang/vm/statement_args.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

using lang::Interpreter;
using lang::Outcome;
using lang::Statement;

void skip_separators(std::string_view t, std::size_t& p) {
  while (p < t.size() && (t[p] == ' ' || t[p] == ',')) ++p;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A numeric field of the table by its name (with or without the table's name in front).
const FieldBinding& numeric_field(const OpenTable& t, std::string_view name) {
  const std::string prefix = t.name + ".";
  if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
  for (const FieldBinding& b : t.fields) {
    if (std::string_view(b.variable).substr(prefix.size()) != name) continue;
    if (!b.numeric) raise_error(kErrParenthesis, std::string(name));  // a text has no sum
    return b;
  }
  raise_error(kErrNoSuchVariable, std::string(name));
}

struct Totals {
  std::uint32_t count = 0;
  std::vector<NumberTotals> fields;
};

// One pass: the live records for which every condition holds; the fields summed.
Totals scan(OpenTable& t, const std::vector<std::unique_ptr<TableCondition>>& conditions,
            const std::vector<const FieldBinding*>& fields) {
  Totals totals;
  totals.fields.resize(fields.size());
  for_each_live_record(*t.file, [&](const std::uint8_t* record) {
    for (const auto& c : conditions)
      if (!c->matches(record)) return;
    ++totals.count;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (const auto v = field_num(fields[i]->descriptor, record, t.length())) totals.fields[i].add(*v);
  });
  return totals;
}

lang::Num with_places(const lang::Num& n, int places) {
  return n.kind == lang::Num::Kind::scaled ? lang::rescale(n, places) : n;
}

// sum("table condition field"): the condition (in parentheses or not) may be left out and
// the parts may be separated by commas. $strlen the matching records, $poc1 and $poc2 the
// smallest and largest value.
lang::Num table_sum(std::string_view text) {
  std::size_t p = 0;
  skip_separators(text, p);
  std::size_t end = p;
  while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '(') ++end;
  std::string file(text.substr(p, end - p));
  // The field is the last word.
  std::string_view rest = trimmed(text.substr(end));
  while (!rest.empty() && rest.back() == ',') rest = trimmed(rest.substr(0, rest.size() - 1));
  std::size_t last = rest.size();
  while (last > 0 && rest[last - 1] != ' ' && rest[last - 1] != ',' && rest[last - 1] != ')') --last;
  std::size_t at = last;
  const std::string name = lang::read_name(rest, at);
  if (file.empty() || name.empty() || at != rest.size()) raise_error(kErrParenthesis, std::string(text));
  std::string_view condition = trimmed(rest.substr(0, last));
  while (!condition.empty() && (condition.front() == ',' || condition.back() == ',')) {
    if (condition.front() == ',') condition.remove_prefix(1);
    else condition.remove_suffix(1);
    condition = trimmed(condition);
  }
  if (file.find('.') == std::string::npos) file += ".rda";
  auto table = open_unbound("sum", os::host_path(os::internal_to_utf8(file)));
  std::vector<std::unique_ptr<TableCondition>> conditions;
  if (!condition.empty()) {
    const std::string whole = std::string(condition) + " ;";
    std::size_t c = 0;
    conditions.push_back(std::make_unique<TableCondition>(*table, whole, c));
  }
  const FieldBinding& field = numeric_field(*table, name);
  const Totals totals = scan(*table, conditions, {&field});
  const int places = field.descriptor.decimals;
  lang::set_system_int(lang::sv_strlen, totals.count);
  const NumberTotals& values = totals.fields[0];
  lang::set_system_number(lang::sv_poc1, with_places(values.minimum, places));
  lang::set_system_number(lang::sv_poc2, with_places(values.maximum, places));
  return with_places(values.sum, places);
}

// ---- the count block ----

struct Sum {
  std::string variable;
  const FieldBinding* field;
};

// .co(var = field, ...): the variables that receive the sums.
void read_sums(const OpenTable& t, std::string_view text, std::vector<Sum>& sums) {
  std::size_t p = 0;
  for (;;) {
    skip_separators(text, p);
    if (p >= text.size()) raise_error(kErrParenthesis, std::string(text));
    if (text[p] == ')') return;
    const std::string variable = lang::read_name(text, p);
    while (p < text.size() && text[p] == ' ') ++p;
    if (variable.empty() || p >= text.size() || text[p] != '=') raise_error(kErrOperator, std::string(text.substr(p)));
    ++p;
    while (p < text.size() && text[p] == ' ') ++p;
    const std::string field = lang::read_name(text, p);
    sums.push_back({variable, &numeric_field(t, field)});
  }
}

// .bco t: the lines up to .eco select (.se(, .select(, .sb() and name the sums (.co(,
// .count(); at .eco one pass over t counts the records that satisfy every selection into
// $strlen and stores each sum into its variable.
Outcome stmt_begin_count(Interpreter& in, Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  const std::string name = lang::read_name(st.text, st.pos);
  OpenTable& t = table_of(name);
  if (!t.can_read()) raise_error(kErrWriteOnly, t.name);
  std::vector<std::unique_ptr<TableCondition>> conditions;
  std::vector<Sum> sums;
  std::size_t index = in.line_index() + 1;
  for (;; ++index) {
    std::string_view text;
    std::uint8_t cls = 0, code = 0;
    if (!in.peek_line(index, text, cls, code)) raise_error(kErrNotInBlock, ".eco");
    const lang::StatementClass sc{cls, code};
    if (lang::is_command(sc, lang::Kw::eco)) break;
    text = trimmed(text);
    if (cls == 0 && text.empty()) continue;
    if (lang::is_command(sc, lang::Kw::se) || (cls == 0 && text.starts_with(".sb("))) {
      if (cls == 0) text.remove_prefix(4);
      std::size_t p = 0;
      conditions.push_back(std::make_unique<TableCondition>(t, text, p));
    } else if (lang::is_command(sc, lang::Kw::co)) {
      read_sums(t, text, sums);
    } else {
      raise_error(kErrNotInBlock, std::string(text));
    }
  }
  std::vector<const FieldBinding*> fields;
  for (const Sum& s : sums) fields.push_back(s.field);
  const Totals totals = scan(t, conditions, fields);
  lang::VariableArea& area = lang::variables();
  for (std::size_t i = 0; i < sums.size(); ++i)
    area.store_number(sums[i].variable, with_places(totals.fields[i].sum, sums[i].field->descriptor.decimals));
  lang::set_system_int(lang::sv_strlen, totals.count);
  in.jump_to({index + 1, 0});
  return Outcome::jump;
}

// .se(, .co( and .eco outside a count block, and the print block's lines for now.
Outcome stmt_outside_block(Interpreter&, Statement&) { raise_error(kErrNotStatement); }

constexpr lang::StatementEntry kStatements[] = {
    {lang::Kw::bco, stmt_begin_count},
    {lang::Kw::se, stmt_outside_block},
    {lang::Kw::co, stmt_outside_block},
    {lang::Kw::eco, stmt_outside_block},
};

void setup() { lang::builtin_hooks().table_sum = table_sum; }

const lang::Tables kSelectionTables{.statements = kStatements, .setup = setup};

}  // namespace

void register_selection_statements() { lang::open_tables(kSelectionTables); }

}  // namespace telun::data
