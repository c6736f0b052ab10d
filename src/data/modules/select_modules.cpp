// select_modules.cpp — `%zuz` and `%cmt` (the records of a relation that a selection
// expression picks, into the station's selection table or a named one) and `%pro` (chosen
// fields of a relation into a table of their own).
#include "data/modules/data_modules.h"
#include "data/modules/module_support.h"
#include "lang/value/system_vars.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

constexpr std::string_view kRelationHint = "<úplná specifikace relace>[+]                   + přípis ke stávající relaci";
constexpr std::string_view kImageHint = "<výběrový výraz>          : v ukončení výb. výrazu způsobí tisk obrazu řádku";
constexpr std::string_view kBinaryHint = "<výběrový výraz>                          . indikuje režim binárního hledání";

// The row image of a selected record: its fields' texts.
void show_image(const Relation& r, const std::vector<RelationField>& fields) {
  std::string line;
  for (const RelationField& f : fields) line += (line.empty() ? "" : " ") + r.text(f);
  show("", line);
}

// Writes the selected virtual records; an empty result shows "Prázdná relace" and leaves
// the target as it was.
void select_into(Relation& r, RelationSelection& where, const std::vector<RelationField>& fields,
                 const std::string& target_host, bool append) {
  const VirtualLayout layout = virtual_layout(r, fields);
  TableOutput out(target_host, layout.structure, append);
  const bool same = same_layout(layout.structure, out.structure());
  while (where.next()) {
    if (where.show_image()) show_image(r, fields);
    out.clear_buffer();
    if (same) {
      fill_virtual_record(r, layout, out.buffer());
    } else {
      // Appending to a table of another layout: field by field, by name.
      for (const RelationField& f : fields)
        for (int i = 0; i < out.structure().user_field_count(); ++i)
          if (const Field t = out.structure().field(i); t.name == f.name) put_value(t, out.buffer(), out.length(), r.value(f));
    }
    out.add();
  }
  lang::set_system_int(lang::sv_exstat, out.count());
  if (out.count() == 0) {
    show("Prázdná relace");
    return;
  }
  out.commit();
}

// %zuz: relation, selection; %cmt the same with a target table asked after them.
void run_selection(ModuleCall& call, bool named_target) {
  const auto relation_text = ask_first(call, 3, kRelationHint);
  if (!relation_text) return;
  const RelationLine relation_line = read_relation_line(call, *relation_text);
  const auto selection = ask(call, 9, named_target ? kBinaryHint : kImageHint);
  if (!selection) return;
  std::string target = station_selection_table();
  if (named_target) {
    const auto named = ask(call, 18, "<jméno souboru>");
    if (!named) return;
    if (!named->empty()) target = *named;
  }
  Relation r(relation_line);
  RelationSelection where(r, *selection);
  if (relation_line.marks.query) return;
  select_into(r, where, structure_fields(r, ""), relation_host_path(target), relation_line.marks.plus);
}

void zuz_module(ModuleCall& call) { run_selection(call, call.code == 3); }

// %pro: relation, field list (`!` every field), target table.
void pro_module(ModuleCall& call) {
  const auto relation_text = ask_first(call, 3, "<úplná specifikace relace>");
  if (!relation_text) return;
  const RelationLine relation_line = read_relation_line(call, *relation_text);
  const auto list = ask(call, 9, "<seznam položek>                     ! výstupní položky totožné se vstupními");
  if (!list) return;
  const auto target = ask(call, 18, "<jméno souboru>");
  if (!target || target->empty()) return;
  Relation r(relation_line);
  const std::vector<RelationField> fields = structure_fields(r, *list == "!" ? "" : *list);
  if (fields.empty()) raise_error(kErrBadArguments, *list);
  RelationSelection all(r, "");
  select_into(r, all, fields, relation_host_path(*target), relation_line.marks.plus);
}

constexpr ModuleEntry kModules[] = {
    {3, zuz_module},
    {25, zuz_module},
    {29, pro_module},
};

}  // namespace

void open_select_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
