// ari_module.cpp — `%ari`: a conditional arithmetic block applied to each record of a
// relation: lines `[(condition)] field = expression`, the fields named as variables.
#include "data/field_numbers.h"
#include "data/field_types.h"
#include "data/field_values.h"
#include "data/modules/data_modules.h"
#include "data/modules/module_runner.h"
#include "data/modules/module_tables.h"
#include "lang/value/expr_value.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// Rewrites a table by running a list of field assignments over its records. The block is first
// parsed completely into assignments, each with an optional condition, a target field and its
// expression text, and a bad field name stops the run before any output. Then each record is read
// in order, changed if it is live and selected, and appended to a replacement table that is
// committed at the end. Expressions see the record through local variables, which are bound again
// before each assignment and live in a variable level opened for that record.
struct Assignment {
  std::unique_ptr<TableCondition> condition;  // none: every record
  int field = 0;
  Field target;
  std::string expression;
};

// The record's fields as local variables of the level open now.
void bind_record(const OpenTable& t, const std::uint8_t* record) {
  lang::VariableArea& area = lang::variables();
  for (const FieldBinding& b : t.fields) {
    const std::string name = fold_name(b.descriptor.name);
    // Fields without a name or with one starting with `#` are not visible to expressions.
    if (name.empty() || name[0] == '#') continue;
    area.store_local(name, field_value(t, b.field, record));
  }
}

void apply(const Assignment& a, std::uint8_t* record, std::uint32_t length) {
  std::size_t pos = 0;
  if (is_text_type(a.target.type)) {
    const std::string text = lang::eval_string(a.expression, pos);
    std::string value = text;
    while (!value.empty() && value.back() == ' ') value.pop_back();
    // Trailing blanks are cut first, so `ab` followed by blanks still fits a field of size 2.
    if (value.size() > std::size_t(a.target.size) || !set_text(a.target, record, length, value))
      raise_error(kErrDoesNotFit, a.target.name);
  } else {
    const lang::Num n = lang::eval_number(a.expression, pos);
    if (!set_field_num(a.target, record, length, n)) raise_error(kErrDoesNotFit, a.target.name);
  }
  while (pos < a.expression.size() && a.expression[pos] == ' ') ++pos;
  // The evaluator stops where the expression ends and leaves `pos` there. Anything but blanks
  // after it is an error, so a line is not accepted on the strength of its first half.
  if (pos < a.expression.size()) raise_error(kErrOperator, a.expression.substr(pos));
}

// Relace? the table with an optional selection; Operace? the block, one assignment a line,
// up to an empty line (or the block's end).
void ari_module(ModuleCall& call) {
  const auto relation = call.params.next(3, "<úplná specifikace relace>");
  if (!relation || relation->find_first_not_of(' ') == std::string::npos) return;
  // Cleared before the work and set at the very end, so a run that stops early leaves it false.
  lang::set_system_logical(lang::sv_nul, false);
  lang::set_system_int(lang::sv_exstat, 0);
  InputRelation input(*relation);
  OpenTable& t = input.table();
  const Structure& s = input.structure();
  std::vector<Assignment> block;
  bool ok = true;
  while (auto line = call.params.next(4, "<podmíněný aritmetický blok>")) {
    std::string_view l = *line;
    while (!l.empty() && l.front() == ' ') l.remove_prefix(1);
    if (l.empty()) break;
    Assignment a;
    if (l.front() == '(') {
      const std::string text(l.substr(1));
      std::size_t pos = 0;
      a.condition = std::make_unique<TableCondition>(t, text, pos);
      // `pos` counts in the text after the opening parenthesis, hence the extra 1. For `(A>1)
      // B=2`, parsing that ends at 4 removes 5 characters and leaves ` B=2`.
      l.remove_prefix(std::min(l.size(), pos + 1));
    }
    // The condition is already cut off, so an equals sign inside it cannot be mistaken for the
    // assignment's.
    const std::size_t eq = l.find('=');
    if (eq == std::string_view::npos) raise_error(kErrBadArguments, std::string(*line));
    std::string_view name = l.substr(0, eq);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    a.field = find_field_folded(s, name);
    // System fields cannot be targets, and a field that is not text must yield a number, or it is
    // reported like a missing one.
    if (a.field < 0 || a.field >= s.user_field_count() ||
        (!is_text_type(s.field(a.field).type) && !field_num(s.field(a.field), t.record.data(), t.length()))) {
      show_missing_field(name);
      // Parsing goes on, so all the bad names in the block are shown in one run.
      ok = false;
      continue;
    }
    a.target = s.field(a.field);
    a.expression = std::string(l.substr(eq + 1));
    block.push_back(std::move(a));
  }
  if (!ok || block.empty()) return;

  // Every record is copied into a new table; the changed ones as the block leaves them.
  const std::string path = table_path(input.name());
  TableReplacement out(path, s, options_like(input.file()));
  const TableHeader old = input.file().header();
  TableFile& in = input.file();
  lang::VariableArea& area = lang::variables();
  std::vector<std::uint8_t> record(in.record_length());
  std::int64_t changed = 0;
  const std::uint32_t count = in.count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    std::uint32_t length = 0;
    const int state = in.read(n, record.data(), &length);
    if (state == kRecordMissing) raise_error(kErrRecordRead, input.name());
    // A length of 0 or one beyond the buffer is replaced by the full record length.
    if (length == 0 || length > record.size()) length = std::uint32_t(record.size());
    // Records that are not live or not selected skip the block but are still appended below, so
    // the order of records is kept.
    if (state == kRecordLive && (!input.has_condition() || input.matches(record.data()))) {
      const std::vector<std::uint8_t> before(record.begin(), record.begin() + length);
      // The flag is put back after the level closes, on the normal path and when an expression
      // raises an error.
      const bool global_stores = area.global_stores();
      area.open_level();
      try {
        for (const Assignment& a : block) {
          // Binding again lets a line see the results of earlier ones: with A at 1, `A=A+1`
          // followed by `B=A*2` stores 4 in B. The condition is tested against the changed record
          // too.
          bind_record(t, record.data());
          if (a.condition && !a.condition->matches(record.data())) continue;
          apply(a, record.data(), length);
        }
      } catch (...) {
        area.close_level();
        area.set_global_stores(global_stores);
        throw;
      }
      area.close_level();
      area.set_global_stores(global_stores);
      // Counts records whose bytes differ, not assignments made; storing the value a field already
      // had does not count.
      if (!std::equal(before.begin(), before.end(), record.begin())) ++changed;
    }
    out.table().append_as_is(record.data(), in.variable_length() ? length : 0);
  }
  keep_identity(out.table(), old);
  out.table().write_header();
  // The input is closed before the commit because the replacement was set up for the same path.
  in.close();
  out.commit();
  lang::set_system_int(lang::sv_exstat, changed);
  lang::set_system_logical(lang::sv_nul, true);
}

constexpr ModuleEntry kModules[] = {
    {2, ari_module},
};

}  // namespace

void open_ari_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
