// table_modules.cpp — tables made from tables and structures: `%sje` (tables appended to
// one), `%spo` (a relation extended by the fields of another table), `%vsk` (the virtual
// record of an ".rvs" structure), `%vss`/`%vst` (the ".rdf" of a ".vir" virtual record),
// `%cob` (".rdf" text from an ".rsc" or ".dbf" description) and `%cpo` (a foreign file
// described by an ".rsd" into a table).
#include <algorithm>

#include "data/modules/data_modules.h"
#include "data/modules/module_support.h"
#include "data/modules/module_text.h"
#include "data/structure_loader.h"
#include "data/table_vars.h"
#include "lang/value/letters.h"
#include "lang/value/system_vars.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// %sje: the structure, the target, then source tables until an empty line.
void sje_module(ModuleCall& call) {
  const auto structure_name = ask_first(call, 3, "<jméno definice relace>");
  if (!structure_name) return;
  const auto target = ask(call, 27, "<jméno souboru relace>");
  if (!target || target->empty()) return;
  std::vector<std::string> sources;
  // An empty line and an unanswered question both end the list, and the sources gathered so far
  // are still processed.
  while (auto s = ask(call, 28, "<jméno souboru relace>")) {
    if (s->empty()) break;
    sources.push_back(*s);
  }
  const Structure given = load_structure(relation_host_path(*structure_name), table_search_dirs()).structure;
  // Every source is opened before anything is written.
  std::vector<std::unique_ptr<Relation>> opened;
  // A source that cannot be opened thus stops the module before the target is opened for output.
  for (const std::string& s : sources) {
    RelationLine relation_line;
    relation_line.members.push_back({s, {}, false, false, false});
    opened.push_back(std::make_unique<Relation>(relation_line));
  }
  TableOutput out(relation_host_path(*target), given, true);
  for (auto& r : opened) {
    // Whole records may be copied only when the source is a table, not dBase, and laid out like
    // the output. The comparison uses the structure the output really has, which need not be the
    // given one when appending to an existing table.
    const bool bytes = r->table(0) && r->table(0)->kind() != TableKind::dbase && same_layout(r->structure(0), out.structure());
    std::vector<std::pair<Field, RelationField>> pairs;
    if (!bytes)
      for (int i = 0; i < out.structure().user_field_count(); ++i) {
        const Field f = out.structure().field(i);
        // Pairs are worked out once per source. Names starting with `#` are left out, and an
        // output field the source lacks keeps its cleared value.
        if (const auto from = r->find_field(f.name); from && f.name[0] != '#') pairs.emplace_back(f, *from);
      }
    while (r->next()) {
      out.clear_buffer();
      if (bytes) {
        // Copies as many bytes as an output record has; the equal layout tested above makes that
        // fit the source record.
        std::copy_n(r->record(0), out.length(), out.buffer());
      } else {
        for (const auto& [to, from] : pairs)
          if (!put_value(to, out.buffer(), out.length(), r->value(from)))
            raise_error(kErrDoesNotFit, to.name + "=" + r->text(from));
      }
      out.add();
    }
  }
  lang::set_system_int(lang::sv_exstat, out.count());
  out.commit();
}

// %spo: the relation extended, the extending table, the key list, the fields to fill (`!`
// none: only the records that have a match), the output table.
void spo_module(ModuleCall& call) {
  const auto extended = ask_first(call, 29, "<úplná specifikace relace>");
  if (!extended) return;
  // Each question is asked only if the one before was answered, so testing the last answer below
  // covers them all.
  const auto extending = ask(call, 30, "<specifikace relace>");
  const auto keys = extending ? ask(call, 32, "<seznam klíčů>") : std::nullopt;
  const auto fill = keys ? ask(call, 34, "<seznam položek>     nebo !           ! nic nedoplňovat z rozšiřující relace")
                         : std::nullopt;
  const auto target = fill ? ask(call, 31, "<jméno souboru relace>") : std::nullopt;
  if (!target || target->empty() || extending->empty()) return;
  if (keys->empty()) raise_error(kErrBadArguments, *keys);
  std::string base = *extended;
  const RelationMarks marks = take_marks(base);
  // The extending table becomes the last member of an ordinary relation line: "a", "b" and key "k"
  // give "a!b(k)". The marks were taken off the base first, otherwise they would end up in the
  // middle of the line.
  RelationLine relation_line = parse_relation_line(base + "!" + *extending + "(" + *keys + ")");
  const bool nothing = *fill == "!";
  // Fields to fill make the extending member optional, so records without a match are kept; with
  // `!` it is required and they drop out.
  relation_line.members.back().optional = !nothing;
  Relation r(relation_line);
  // The extending table's member index, which tells its fields and its matches from those of the
  // base relation.
  const int last = r.members() - 1;
  std::vector<RelationField> fields;
  for (const RelationField& f : r.fields())
    if (f.member < last && f.name[0] != '#') fields.push_back(f);
  // Filled fields: those of the extending table; a name the part before has takes its place.
  std::vector<std::pair<RelationField, std::size_t>> replacing;
  // The list is split at commas, folded and trimmed, and empty items are skipped: " a, ,b" gives
  // "a" and "b". Each name is then either added as a new field or noted as replacing one already
  // there.
  if (!nothing)
    for (const std::string& name : [&] {
           std::vector<std::string> names;
           std::string_view rest = *fill;
           while (!rest.empty()) {
             const std::size_t comma = rest.find(',');
             std::string n = fold_text(rest.substr(0, comma));
             // For an item of blanks only, find_first_not_of gives npos and this erases
             // everything; the next line then adds 1 to npos, which wraps to 0 and is harmless on
             // the empty text.
             n.erase(0, n.find_first_not_of(' '));
             n.erase(n.find_last_not_of(' ') + 1);
             if (!n.empty()) names.push_back(n);
             if (comma == std::string_view::npos) break;
             rest.remove_prefix(comma + 1);
           }
           return names;
         }()) {
      std::optional<RelationField> from;
      for (const RelationField& f : r.fields())
        if (f.member == last && f.name == name) from = f;
      if (!from) {
        // An unknown name is reported and skipped; the module goes on with the others.
        show(kMissingField, " " + name);
        continue;
      }
      const auto same = std::find_if(fields.begin(), fields.end(), [&](const RelationField& f) { return f.name == name; });
      // The field already in the output keeps its place and its own source. Only the index is
      // noted, so that the write loop can overwrite the value where there is a match.
      if (same != fields.end()) replacing.emplace_back(*from, static_cast<std::size_t>(same - fields.begin()));
      else fields.push_back(*from);
    }
  const VirtualLayout layout = virtual_layout(r, fields);
  TableOutput out(relation_host_path(*target), layout.structure, marks.plus);
  // When appending, the table's own record length may differ from the layout's. The records are
  // filled by the layout's positions, so the lengths must agree before the first one is written.
  if (out.length() != layout.structure.record_bytes()) raise_error(kErrStructureMismatch, *target);
  while (r.next()) {
    out.clear_buffer();
    fill_virtual_record(r, layout, out.buffer());
    // fill_virtual_record has already put in the base relation's value; it is overwritten only
    // when the extending table has a matching record, and otherwise stands.
    if (r.matched(last))
      for (const auto& [from, at] : replacing)
        if (at < layout.targets.size() && !put_value(layout.targets[at], out.buffer(), out.length(), r.value(from)))
          raise_error(kErrDoesNotFit, from.name + "=" + r.text(from));
    out.add();
  }
  lang::set_system_int(lang::sv_exstat, out.count());
  // Returning before the commit leaves an empty result unwritten.
  if (out.count() == 0) {
    show("Prázdná relace");
    return;
  }
  out.commit();
}

// %vsk: an ".rvs" structure checked (`?`: its text only) and its virtual record shown.
void vsk_module(ModuleCall& call) {
  auto name = ask_first(call, 1, "<specifikace virtuální relace>                      ? pouze kontrola syntaxe");
  if (!name) return;
  const RelationMarks marks = take_marks(*name);
  const RelationStructure rvs = read_rvs(*name);
  // A syntax check ends before the relation is opened, so the tables need not exist. The system
  // variable then holds the number of members, while the full display below leaves the number of
  // fields in it.
  if (marks.query) {
    show("Relace ", *name);
    lang::set_system_int(lang::sv_exstat, static_cast<std::int64_t>(rvs.relation_line.members.size()));
    return;
  }
  Relation r(rvs.relation_line);
  const VirtualLayout layout = virtual_layout(r, structure_fields(r, rvs.fields), rvs.renames);
  show("Relace ", *name);
  for (std::size_t i = 0; i < layout.targets.size(); ++i) {
    const Field& f = layout.targets[i];
    std::string line = f.name;
    // Pads the name to 12 characters, or by one blank if it is longer: a 4-character name fills
    // 12, a 12-character one gets 13. Position is counted from 0 inside and shown from 1.
    line.resize(std::max<std::size_t>(line.size() + 1, 12), ' ');
    line += r.member_name(layout.sources[i].member) + " " + std::to_string(f.type) + " " +
            std::to_string(f.position + 1) + " " + std::to_string(f.size);
    show("", line);
  }
  show("", std::to_string(layout.structure.record_words()) + os::utf8_to_internal(" slov délka věty"));
  lang::set_system_int(lang::sv_exstat, static_cast<std::int64_t>(layout.targets.size()));
}

// %vss, %vst: a ".vir" structure (its relation replaced by one given after a blank), renames,
// the ".rdf" file to write.
void vss_module(ModuleCall& call) {
  const auto answer = ask_first(call, 3, "<jméno souboru struktury .VIR>[ <specifikace relace>]");
  if (!answer) return;
  const auto renames = ask(call, 6, "<seznam přejmenovacích prvků oddělených čárkami, zakončený .>   aa/bb,cc/dd.");
  const auto output = renames ? ask(call, 19, "<jméno souboru>") : std::nullopt;
  if (!output || output->empty()) return;
  std::string vir = *answer, relation_text;
  // The first blank splits the answer: "a.vir b" gives the structure "a.vir" and the relation "b",
  // however many blanks stand between them.
  if (const std::size_t blank = answer->find(' '); blank != std::string::npos) {
    vir = answer->substr(0, blank);
    relation_text = answer->substr(answer->find_first_not_of(' ', blank));
  }
  RelationStructure rs = read_rvs(vir, ".vir");
  if (!relation_text.empty()) rs.relation_line = parse_relation_line(relation_text);
  // The renames typed in are added after those of the structure file, not in their place.
  for (auto& p : parse_renames(*renames)) rs.renames.push_back(std::move(p));
  Relation r(rs.relation_line);
  const VirtualLayout layout = virtual_layout(r, structure_fields(r, rs.fields), rs.renames);
  // Written last, so an error in the structure, the relation or the renames leaves no file behind.
  if (!os::write_file(host_file(*output, ".rdf"), rdf_text(layout.structure))) raise_error(kErrCannotWrite, *output);
  lang::set_system_int(lang::sv_exstat, static_cast<std::int64_t>(layout.targets.size()));
}

// An ".rsd" or ".rsc" field: name, first column (1-based), width, and for ".rsc" its kind.
struct ForeignField {
  std::string name;
  // The column counts from 1, so the code takes 1 off before using it as an offset.
  int start = 1, width = 1;
  int subtype = 0;  // 0 text, 2 number, 3 date
  int decimals = 0;
};

// The length is that of the data alone; the two line-end bytes that `crlf` announces are not part
// of it.
struct ForeignDefinition {
  int length = 0;
  bool crlf = true;
  std::vector<ForeignField> fields;
};

// Reads the description and checks it, so that callers can cut any field out of a record of
// `length` bytes without testing the range again.
ForeignDefinition read_foreign(std::string_view name, std::string_view ext) {
  const auto lines = read_relation_file(name, ext, {"delka", "crlf", "polozka"});
  ForeignDefinition d;
  d.length = std::atoi(file_value(lines, "delka").c_str());
  // Only "ne" turns line ends off; any other value leaves them on.
  d.crlf = fold_text(file_value(lines, "crlf")) != "ne";
  for (const std::string& item : file_values(lines, "polozka")) {
    char fname[64] = {}, kind[16] = {};
    ForeignField f;
    // The widths 63 and 15 leave room for the closing zero in the two buffers and must change
    // together with them. Kind and decimals may be missing.
    const int got = std::sscanf(item.c_str(), "%63s %d %d %15s %d", fname, &f.start, &f.width, kind, &f.decimals);
    // The field must end within the record: with length 80, start 71 and width 10 end at column 80
    // and pass, while start 72 would end at 81 and is refused.
    if (got < 3 || f.start < 1 || f.width < 1 || f.start - 1 + f.width > d.length) raise_error(kErrFieldLine, item);
    f.name = fold_text(fname);
    const std::string k = fold_text(kind);
    if (got >= 4 && k != "text") {
      if (k == "cislo") f.subtype = 2;
      else if (k == "datum") f.subtype = 3;
      else raise_error(kErrFieldLine, item);
    }
    d.fields.push_back(f);
  }
  if (d.length < 1 || d.fields.empty()) raise_error(kErrFieldLine, std::string(name));
  return d;
}

// %cob: an ".rsc" (or ".dbf") description, the ".rdf" to write.
void cob_module(ModuleCall& call) {
  const auto source = ask_first(call, 11, "<soubor.RSC> pro obecný cizí soubor  nebo  <soubor.DBF> pro cizí soubor .DBF");
  if (!source) return;
  const auto output = ask(call, 13, "<jméno souboru>");
  if (!output || output->empty()) return;
  std::string text;
  const std::string lower = fold_text(*source);
  // The ending picks the way: a dBase file is read for its structure, anything else is taken as an
  // ".rsc" description. The size test also keeps substr from starting before the text.
  if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".dbf") {
    const std::string host = host_file(*source, ".dbf");
    if (!os::file_exists(host)) raise_error(kErrFileUnreadable, *source);
    text = rdf_text(load_structure(host).structure);
  } else {
    const ForeignDefinition d = read_foreign(*source, ".rsc");
    StructureDef def;
    def.flags = sf::kForeign;
    // Starting at 2 gives name_words at least 1. The division below rounds up: a longest name of 5
    // characters takes 3 words.
    std::size_t longest = 2;
    for (const ForeignField& ff : d.fields) {
      // Positions are kept in two-byte words: column 1 is word 0, column 3 is word 1, and column 2
      // is refused because it falls inside a word.
      if ((ff.start - 1) % 2 != 0) raise_error(kErrFieldLine, ff.name);  // fields start on a word
      FieldDef fd;
      fd.field.name = ff.name;
      fd.field.type = 2;
      fd.field.subtype = ff.subtype;
      fd.field.position = (ff.start - 1) / 2;
      fd.field.size = ff.width;
      fd.field.width = ff.width;
      fd.field.decimals = ff.decimals;
      fd.field.layout = 32;
      def.fields.push_back(fd);
      longest = std::max(longest, ff.name.size());
    }
    def.name_words = static_cast<int>((longest + 1) / 2);
    // Rounded up, so an odd length keeps its last byte: 81 bytes need 41 words, while record_bytes
    // stays 81.
    def.record_words = static_cast<std::uint32_t>((d.length + 1) / 2);
    def.record_bytes = static_cast<std::uint32_t>(d.length);
    def.fixed_bytes = def.record_bytes;
    def.user_fields = static_cast<int>(def.fields.size());
    text = rdf_text(build_structure(def), true);
  }
  if (!os::write_file(host_file(*output, ".rdf"), text)) raise_error(kErrCannotWrite, *output);
}

// %cpo: the ".rsd" definition, the foreign file, the target table (`+`: appended to).
void cpo_module(ModuleCall& call) {
  const auto rsd = ask_first(call, 12, "<jméno souboru definice .RSD bez přípony>");
  if (!rsd) return;
  const auto foreign = ask(call, 5, "<jméno souboru>");
  auto target = foreign ? ask(call, 18, "<jméno souboru>") : std::nullopt;
  if (!target || target->empty() || foreign->empty()) return;
  // Takes the marks off the name before it is turned into a path; the plus decides whether records
  // are appended.
  const RelationMarks marks = take_marks(*target);
  const ForeignDefinition d = read_foreign(*rsd, ".rsd");
  os::File in;
  const std::string foreign_host = os::host_path(os::internal_to_utf8(*foreign));
  // The foreign file is opened before the output table, so an unreadable one stops the module with
  // the target untouched.
  if (!os::file_exists(foreign_host) || !in.open(foreign_host, os::OpenMode::read)) raise_error(kErrFileUnreadable, *foreign);
  const std::string target_host = relation_host_path(*target);
  const Structure s = load_structure(target_host, table_search_dirs()).structure;
  TableOutput out(target_host, s, marks.plus);
  std::vector<std::pair<ForeignField, Field>> pairs;
  for (const ForeignField& ff : d.fields) {
    const int i = out.structure().find_field(ff.name);
    // A described field the table lacks is reported and left out; the rest are still converted.
    if (i < 0) {
      show(kMissingField, " " + ff.name);
      continue;
    }
    pairs.emplace_back(ff, out.structure().field(i));
  }
  // Distance between record starts: 80 data bytes take 82 with line ends. The line-end bytes are
  // stepped over and never read into `record`.
  const std::size_t stride = static_cast<std::size_t>(d.length) + (d.crlf ? 2 : 0);
  std::string record(static_cast<std::size_t>(d.length), ' ');
  for (std::int64_t at = 0;; at += static_cast<std::int64_t>(stride)) {
    // Blanks go in before each read, so a short last record ends in blanks and not in bytes of the
    // record before it.
    std::fill(record.begin(), record.end(), ' ');
    const long got = in.read_at(at, record.data(), record.size());
    if (got <= 0) break;
    // Only a read of exactly one byte is tested, so the same byte at the start of a longer read is
    // treated as data.
    if (got == 1 && record[0] == '\x1A') break;  // an end-of-file byte
    out.clear_buffer();
    for (const auto& [ff, to] : pairs) {
      // read_foreign has checked start and width against the record length, so the cut stays
      // inside it. Blanks on both sides then go: "  12 " becomes "12", and a blank field becomes
      // an empty text.
      std::string v = record.substr(static_cast<std::size_t>(ff.start - 1), static_cast<std::size_t>(ff.width));
      v.erase(v.find_last_not_of(' ') + 1);
      v.erase(0, v.find_first_not_of(' '));
      // The table field's type decides how the text is understood, not the kind given in the
      // description: numeric fields and types 10 and 14 get a parsed literal, others the text as
      // it is.
      const lang::Value value = numeric_field(to, out.length()) || to.type == 10 || to.type == 14 ? literal_value(v)
                                                                                                    : lang::Value::of_text(v);
      if (!put_value(to, out.buffer(), out.length(), value)) raise_error(kErrDoesNotFit, to.name + "=" + v);
    }
    out.add();
  }
  // Unlike `%spo`, this commits even when no record was read.
  lang::set_system_int(lang::sv_exstat, out.count());
  out.commit();
}

constexpr ModuleEntry kModules[] = {
    {4, cob_module},
    {5, cpo_module},
    {15, sje_module},
    {16, spo_module},
    {22, vsk_module},
    {23, vss_module},
};

}  // namespace

void open_table_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
