// edit_modules.cpp — changing the records of a relation: `%edd` (by a file of edit
// commands), `%edk` (field by field through a relation form ".rvf") and `%akk` (a table
// brought up to date from another by its keys).
#include <algorithm>
#include <unordered_map>

#include "data/modules/data_modules.h"
#include "data/modules/module_support.h"
#include "data/modules/module_text.h"
#include "data/table_vars.h"
#include "lang/value/expr_value.h"
#include "lang/value/letters.h"
#include "lang/value/system_vars.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// An assignment of a command file: a literal, or a field of the relation copied.
struct Assignment {
  RelationField field;
  // When set, it takes precedence over `value` and is read afresh for each record.
  std::optional<RelationField> from;
  lang::Value value;
};

// Copied values come from the relation's current record while the results go into `record`, so
// assignments do not see each other's results: with A at 1 and B at 2, the lines `A=B` and `B=A`
// swap the two. It stops at the first value refused, leaving the earlier ones in `record`.
bool apply(const Relation& r, const std::vector<Assignment>& edits, std::uint8_t* record, std::uint32_t length,
           std::string* failed = nullptr) {
  for (const Assignment& a : edits) {
    const lang::Value v = a.from ? r.value(*a.from) : a.value;
    if (!put_value(a.field.descriptor, record, length, v)) {
      if (failed) *failed = a.field.name + "=" + (v.is_number() ? lang::number_text(v.num) : v.text);
      return false;
    }
  }
  return true;
}

void show_fields(const Relation& r, int member) {
  for (const RelationField& f : r.fields())
    if (f.member == member && f.name[0] != '#') show("", "  " + f.name + " = " + r.text(f));
}

// Options of the command file's first line: two-letter mnemonics of "112233445566778899uplphrzkpr55".
struct EditOptions {
  bool check_only = false;  // zk: nothing is written
  bool protocol = false;    // pr: each record shown before and after its change
};

// Takes the line two characters at a time, with blanks and commas optional between words, so
// `zkpr` and `zk, pr` mean the same. The other listed words are accepted without effect here, and
// an empty line gives the defaults.
EditOptions read_options(const std::string& line) {
  static constexpr std::string_view kKeywords = "112233445566778899uplphrzkpr55";
  EditOptions o;
  std::string_view rest = line;
  while (!rest.empty()) {
    const std::size_t a = rest.find_first_not_of(" ,");
    if (a == std::string_view::npos) break;
    rest.remove_prefix(a);
    const std::string word = fold_text(rest.substr(0, 2));
    rest.remove_prefix(std::min<std::size_t>(2, rest.size()));
    // The search below steps by whole pairs; otherwise letters from two neighbouring words, such
    // as `rz`, would pass as a word.
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < kKeywords.size(); i += 2)
      if (kKeywords.substr(i, 2) == word) at = i;
    if (at == std::string_view::npos || word.size() < 2) {
      show("Neznamy identifikator ", word);
      raise_error(kErrUnknownIdentifier, word);
    }
    if (word == "zk") o.check_only = true;
    if (word == "pr") o.protocol = true;
  }
  return o;
}

// Runs the edits over the selected records: every value is checked on every record before
// the first is written, so a value that does not convert changes nothing.
std::uint32_t edit_records(Relation& r, const std::string& selection, const std::vector<Assignment>& edits,
                           const EditOptions& options) {
  const std::uint32_t length = r.record_length(0);
  std::vector<std::uint8_t> copy(length);
  {
    RelationSelection check(r, selection);
    std::string failed;
    while (check.next()) {
      // The trial works on a copy, so the relation's own buffer stays as read.
      std::copy_n(r.main_buffer(), length, copy.begin());
      if (!apply(r, edits, copy.data(), length, &failed)) raise_error(kErrDoesNotFit, failed);
    }
  }
  // The checking pass has run the relation to its end; without this the second pass would find no
  // records.
  r.rewind();
  RelationSelection where(r, selection);
  std::uint32_t changed = 0;
  while (where.next()) {
    std::copy_n(r.main_buffer(), length, copy.begin());
    apply(r, edits, copy.data(), length);
    // A record the edits leave as it was is neither counted nor written.
    if (std::equal(copy.begin(), copy.end(), r.main_buffer())) continue;
    ++changed;
    if (options.protocol) {
      show("Stav před opravou:");
      show_fields(r, 0);
    }
    // The buffer is changed even in a check-only run, so that the protocol can show the new state;
    // only the write below is left out. The count then tells how many records would change.
    std::copy(copy.begin(), copy.end(), r.main_buffer());
    if (options.protocol) {
      show("Stav po opravě:");
      show_fields(r, 0);
    }
    if (!options.check_only) r.write_main();
  }
  return changed;
}

// %edd: the command file, then the relation.
void edd_module(ModuleCall& call) {
  const auto file = ask_first(call, 17, "<jméno souboru>");
  if (!file) return;
  const auto relation_text = ask(call, 3, "<úplná specifikace relace>");
  if (!relation_text || relation_text->empty()) return;
  std::string content;
  if (!os::read_file(host_file(*file, ".txt"), content)) raise_error(kErrFileUnreadable, *file);
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < content.size();) {
    std::size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    lines.push_back(trim_text(std::string_view(content).substr(pos, end - pos)));
    pos = end + 1;
  }
  // Read before the relation is opened, because a check-only run opens it differently.
  const EditOptions options = read_options(lines.empty() ? std::string() : lines.front());
  const RelationLine relation_line = read_relation_line(call, *relation_text);
  Relation r(relation_line, !options.check_only);
  show("Oprava dle ", *file + os::utf8_to_internal(" relace ") + *relation_text);
  std::vector<Assignment> edits;
  std::string selection;
  // The first line holds the options, so commands start with the second.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '(') {
      // One selection serves the whole file: it applies to the assignments before it as well, and
      // a later one replaces it.
      selection = line;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) raise_error(kErrBadArguments, line);
    const auto field = r.find_field(trim_text(line.substr(0, eq)));
    // Only the main member's record is written back, so fields of other members cannot be targets.
    // Such a line is reported and skipped, and the remaining ones still run.
    if (!field || field->member != 0) {
      show(kMissingField, " " + trim_text(line.substr(0, eq)));
      continue;
    }
    Assignment a{*field, std::nullopt, {}};
    const std::string value = trim_text(line.substr(eq + 1));
    // An unquoted value is tried as a field name first and is a literal only if no field has that
    // name. Text that matches a field's name therefore needs quotes. Any member's field may serve
    // as the source.
    if (!value.empty() && value[0] != '"') a.from = r.find_field(value);
    if (!a.from) a.value = literal_value(value);
    edits.push_back(std::move(a));
  }
  const std::uint32_t changed = edit_records(r, selection, edits, options);
  lang::set_system_int(lang::sv_exstat, changed);
}

// %edk: the ".rvf" form, the selection; then, per selected record, a value for each form
// field (an empty answer keeps the field as it is).
void edk_module(ModuleCall& call) {
  const auto form_name = ask_first(call, 40, "<jméno souboru relace>");
  if (!form_name) return;
  const auto selection_answer = ask(call, 9, "<výběrový výraz>");
  if (!selection_answer) return;
  const auto form = read_relation_file(*form_name, ".rvf", {"relace", "nadpis", "polozka", "vyber"});
  const std::string relation_text = file_value(form, "relace");
  if (relation_text.empty()) raise_error(kErrBadArguments, *form_name);
  Relation r(parse_relation_line(relation_text), true);
  struct FormField {
    RelationField field;
    std::string label;
  };
  std::vector<FormField> fields;
  for (const std::string& item : file_values(form, "polozka")) {
    // An item is a field name, then an optional prompt label after a blank: `F1 Amount` asks for
    // F1 as `Amount`, while `F1` alone uses the name itself.
    const std::size_t blank = item.find(' ');
    const std::string name = item.substr(0, blank);
    const auto f = r.find_field(name);
    if (!f || f->member != 0) {
      show(kMissingField, " " + name);
      continue;
    }
    fields.push_back({*f, blank == std::string::npos ? name : trim_text(item.substr(blank))});
  }
  const std::string heading = file_value(form, "nadpis");
  // An empty answer falls back on the selection written in the form.
  RelationSelection where(r, selection_answer->empty() ? file_value(form, "vyber") : *selection_answer);
  const std::uint32_t length = r.record_length(0);
  std::uint32_t changed = 0;
  while (where.next()) {
    if (!heading.empty()) show("", heading);
    // Answers go into a copy, so the prompts keep showing the stored values and the record changes
    // only once all its fields have been asked.
    std::vector<std::uint8_t> copy(r.main_buffer(), r.main_buffer() + length);
    for (const FormField& f : fields) {
      const std::string prompt = f.label + " (" + r.text(f.field) + ")? ";
      const auto answer = call.params.next_text(prompt);
      // When the answers end, the current record's changes are dropped; records finished earlier
      // have already been written.
      if (!answer) return;
      const std::string value = trim_text(*answer);
      if (value.empty()) continue;
      // What is typed for a text field is taken literally, so `12` stays text there; numeric
      // fields and types 10 and 14 have it interpreted as a literal first.
      const lang::Value v = numeric_field(f.field.descriptor, length) || f.field.descriptor.type == 10 ||
                                    f.field.descriptor.type == 14
                                ? literal_value(value)
                                : lang::Value::of_text(value);
      // A refused value is only reported, and the prompts go on with the next field.
      if (!put_value(f.field.descriptor, copy.data(), length, v)) show("Odmítnuto!");
    }
    if (std::equal(copy.begin(), copy.end(), r.main_buffer())) continue;
    std::copy(copy.begin(), copy.end(), r.main_buffer());
    r.write_main();
    ++changed;
  }
  lang::set_system_int(lang::sv_exstat, changed);
}

// %akk: the ".rvs" structure of the table to bring up to date (its `klice` and `polozky`),
// `!` asking the mode, then the relation of changes.
void akk_module(ModuleCall& call) {
  const auto answer = ask_first(call, 1, "<jméno souboru struktury .RVS>[!][ <specifikace relace>]      ! volba režimu");
  if (!answer) return;
  // The answer may carry both names: all that follows the first blank is the relation of changes,
  // which is otherwise asked for below.
  std::string rvs_name = *answer, changes;
  if (const std::size_t blank = answer->find(' '); blank != std::string::npos) {
    rvs_name = answer->substr(0, blank);
    changes = trim_text(answer->substr(blank));
  }
  const RelationMarks marks = take_marks(rvs_name);
  std::string mode;
  if (marks.bang) {
    const auto m = ask(call, 2, "o - jen opravy, d - jen doplnění, jinak obojí");
    if (!m) return;
    // `o` only corrects existing records and `d` only adds new ones; any other answer, or no `!`,
    // does both.
    mode = fold_text(*m);
  }
  if (changes.empty()) {
    const auto c = ask(call, 17, "<úplná specifikace relace>");
    if (!c || c->empty()) return;
    changes = *c;
  }
  const RelationStructure rvs = read_rvs(rvs_name);
  RelationLine master_line;
  // The master is opened with just the first member of the structure's relation, as that is the
  // only table written.
  master_line.members.push_back(rvs.relation_line.members.front());
  Relation master(master_line, true);
  Relation source(parse_relation_line(changes));
  const std::vector<RelationField> keys = master.field_list(rvs.keys);
  if (keys.empty()) raise_error(kErrBadArguments, rvs.keys);
  // Each copied field of the master with its field in the changes.
  std::vector<std::pair<RelationField, RelationField>> copies;
  for (const RelationField& f : structure_fields(master, rvs.fields))
    if (const auto from = source.find_field(f.name)) copies.emplace_back(f, *from);
  // A key is required on both sides: unlike a copied field, which is left out when the changes
  // lack it, a missing key field stops the run.
  std::vector<std::optional<RelationField>> source_keys;
  for (const RelationField& k : keys) {
    const auto s = source.find_field(k.name);
    if (!s) {
      show(kMissingField, " " + k.name);
      raise_error(kErrBadArguments, k.name);
    }
    source_keys.push_back(s);
  }
  const auto key_of = [](const Relation& r, const std::vector<RelationField>& fields) {
    std::string key;
    // The separator after each part keeps different keys apart: `a`, `bc` and `ab`, `c` would
    // otherwise both read `abc`.
    for (const RelationField& f : fields) key += relation_key_text(r.value(f)) + '\x1F';
    return key;
  };
  // `emplace` keeps the first entry, so when several master records share a key, just the first of
  // them is updated.
  std::unordered_map<std::string, std::uint32_t> index;
  while (master.next()) index.emplace(key_of(master, keys), master.main_record());
  const std::uint32_t length = master.record_length(0);
  std::vector<std::uint8_t> record(length);
  // Puts the copied fields of the current change into `rec` and leaves its other bytes alone, so
  // it serves both a blank record and a copy of an existing one.
  const auto fill = [&](std::uint8_t* rec, std::string* failed) {
    for (const auto& [to, from] : copies)
      if (!put_value(to.descriptor, rec, length, source.value(from))) {
        if (failed) *failed = to.name + "=" + source.text(from);
        return false;
      }
    return true;
  };
  const bool updates = mode != "d", appends = mode != "o";
  // Every change is checked before the first is made.
  std::string failed;
  while (source.next()) {
    // The trial fills a scratch record, so a value that does not fit is found while the master is
    // still untouched.
    blank_record(master.structure(0), record.data(), length);
    if (!fill(record.data(), &failed)) raise_error(kErrDoesNotFit, failed);
  }
  source.rewind();
  std::uint32_t updated = 0, added = 0;
  while (source.next()) {
    std::string key;
    // Must build the key exactly as `key_of` does, in the order of the master's keys, or no change
    // would find its record.
    for (const auto& k : source_keys) key += relation_key_text(source.value(*k)) + '\x1F';
    const auto found = index.find(key);
    if (found != index.end()) {
      // Moving the master to the found record loads its buffer, from which the copy below starts;
      // fields without a counterpart in the changes keep their contents.
      if (!updates || !master.seek(found->second)) continue;
      std::copy_n(master.main_buffer(), length, record.begin());
      fill(record.data(), nullptr);
      if (std::equal(record.begin(), record.end(), master.main_buffer())) continue;
      std::copy(record.begin(), record.end(), master.main_buffer());
      master.write_main();
      ++updated;
    } else if (appends) {
      TableFile* t = master.table(0);
      blank_record(master.structure(0), record.data(), length);
      // The keys are stored separately because the copied fields need not include them; without
      // them the new record could not be found by its key in a later run.
      for (std::size_t i = 0; i < keys.size(); ++i) put_value(keys[i].descriptor, record.data(), length, source.value(*source_keys[i]));
      fill(record.data(), nullptr);
      // The new record joins the index, so a second change with the same key updates it instead of
      // adding a duplicate, or is passed over when only additions are wanted.
      index.emplace(key, t->append(record.data()));
      ++added;
    }
  }
  show("Doplněné řádky AKK do ", master.member_name(0));
  show("******Opravené řádky****** ", std::to_string(updated));
  show("******Nové řádky****** ", std::to_string(added));
  // Counts writes, not distinct records: one added and then updated in the same run counts twice.
  lang::set_system_int(lang::sv_exstat, updated + added);
}

constexpr ModuleEntry kModules[] = {
    {1, akk_module},
    {7, edd_module},
    {8, edk_module},
};

}  // namespace

void open_edit_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
