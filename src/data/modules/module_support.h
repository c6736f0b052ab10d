// module_support.h — what the relation modules share: asking a parameter, the relation
// files (".rvs", ".vir", ".rvf", ".rsd", ".rsc"), building the structure of a virtual record,
// ".rdf" text, and output tables that appear whole or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/modules/module_runner.h"
#include "data/modules/module_tables.h"
#include "data/modules/relation.h"
#include "data/structure_builder.h"

namespace telun::data::modules {

// The next parameter with blanks around it removed; nullopt when the keys ran out.
std::optional<std::string> ask(ModuleCall& call, int prompt, std::string_view hint = {});
// The same, nullopt also for an empty answer (the module ends).
std::optional<std::string> ask_first(ModuleCall& call, int prompt, std::string_view hint = {});

// A relation line with the further relations asked while it (or the last one joined)
// ends in `>` ("Rozšiřující? "; an empty answer stops).
RelationLine read_relation_line(ModuleCall& call, std::string_view line);
// A host path of a file name the program gives, with `ext` (".txt") when it has none.
std::string host_file(std::string_view name, std::string_view ext);
// The temporary selection table of this station ("#$#000.rda").
std::string station_selection_table();
// A line on the screen at the writing position (UTF-8 text; program values may follow).
void show(std::string_view utf8, std::string_view internal_tail = {});
// A built-in message with its first run of `x` (or `y`) placeholders replaced, in turn, by
// each value (right-aligned in the run's width).
std::string fill_message(int message, const std::vector<std::string>& values);

// A relation file: `keyword value` lines; blank lines and lines starting with `;` skipped.
struct RelationFileLine {
  std::string keyword;
  std::string value;
};
// Reads `name` (host path made with `ext` when it has none). Error 44 when it cannot be
// read; a keyword outside `known` shows "Neznamy identifikator" and is error 69.
std::vector<RelationFileLine> read_relation_file(std::string_view name, std::string_view ext,
                                                 const std::vector<std::string_view>& known);
// The value of the first line of a keyword ("" when none), and every value of it in order.
std::string file_value(const std::vector<RelationFileLine>& lines, std::string_view keyword);
std::vector<std::string> file_values(const std::vector<RelationFileLine>& lines, std::string_view keyword);

// An ".rvs" structure (and the ".vir" one, which adds renames): its relation and fields.
struct RelationStructure {
  std::string name;             // as given
  RelationLine relation_line;
  std::string fields;           // comma-separated list, "" for every field
  std::string selection;        // a default selection
  std::string keys;             // the key fields (%akk)
  std::vector<std::pair<std::string, std::string>> renames;  // old, new
};
RelationStructure read_rvs(std::string_view name, std::string_view ext = ".rvs");
// "aa/bb,cc/dd." into pairs; error 103 for an element without `/`.
std::vector<std::pair<std::string, std::string>> parse_renames(std::string_view text);

// The fields of a relation structure: its list, or every field but the system ones.
std::vector<RelationField> structure_fields(const Relation& r, const std::string& list);
// A structure laid out from relation fields (renamed as given); a name already taken by an
// earlier field is left out. `placed` gets, per field kept, its descriptor in the new one.
struct VirtualLayout {
  Structure structure;
  std::vector<RelationField> sources;
  std::vector<Field> targets;
};
VirtualLayout virtual_layout(const Relation& r, const std::vector<RelationField>& fields,
                             const std::vector<std::pair<std::string, std::string>>& renames = {});
// Copies the sources of the current virtual record into a record of the layout.
void fill_virtual_record(const Relation& r, const VirtualLayout& layout, std::uint8_t* record);

// Whether records of one structure are records of the other: the same length and the same
// user fields (name, type, place, size) in the same order.
bool same_layout(const Structure& a, const Structure& b);

// ".rdf" text of a structure (its user fields; value lists kept, computed items left out).
std::string rdf_text(const Structure& s, bool foreign = false);

// Stores a value into a field of an ".rda" record by the value conversion: numbers into
// numeric fields (a text must read as a number), text into text fields (it must fit).
// False, and the record unchanged, when it does not convert.
bool put_value(const Field& f, std::uint8_t* record, std::uint32_t length, const lang::Value& v);
bool numeric_field(const Field& f, std::uint32_t length);
// A new record: zeros, its text fields blank.
void blank_record(const Structure& s, std::uint8_t* record, std::uint32_t length);
// A value as a program writes it (a quoted text or a number).
lang::Value literal_value(std::string_view text);

// A table written by a module: the records go to a temporary table beside the target,
// which takes the target's place (or whose records are appended to the target) only at
// commit(); a module that fails, or never commits, leaves the target as it was.
class TableOutput {
 public:
  // `structure` for a new target; appending to an existing target writes records of its own
  // structure (structure() tells which).
  TableOutput(std::string target_host, const Structure& structure, bool append);
  ~TableOutput();
  TableOutput(const TableOutput&) = delete;
  TableOutput& operator=(const TableOutput&) = delete;

  const Structure& structure() const { return structure_; }
  std::uint32_t length() const;
  std::uint8_t* buffer() { return record_.data(); }
  void clear_buffer();
  void add();
  std::uint32_t count() const { return count_; }
  void commit();

 private:
  std::string target_, temp_;
  Structure structure_;
  bool append_ = false;
  std::unique_ptr<TableFile> table_;
  std::vector<std::uint8_t> record_, blank_;
  std::uint32_t count_ = 0;
  bool committed_ = false;
};

}  // namespace telun::data::modules
