// module_tables.h — what the table modules share: table names, the input relation (a table
// with an optional selection), field and key lists, messages on the screen, and a new table
// written beside its target and put in its place only once it is whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/sort_keys.h"
#include "data/table_conditions.h"
#include "data/table_file.h"
#include "data/table_vars.h"

namespace telun::data::modules {

// The host path of a table named in a module parameter (internal text); a name without an
// extension is an ".rda" table.
std::string table_path(std::string_view name);
// A table opened for one pass over its records: read only and through the read cache (a
// module that reads a whole table does not look for other stations' writes while it reads).
std::unique_ptr<TableFile> open_for_reading(const std::string& host_path);
// A line of text on the screen at the writing position (internal code page).
void show_line(std::string_view internal);
// The built-in message `n` on a line of its own.
void show_message(int n);
// "Pozor! polozka v RDF neexistuje!" and the reference.
void show_missing_field(std::string_view name);

// The relation a module reads: `name` or `name (condition)`, the condition in the syntax of
// `_search`. Missing table: error 44.
class InputRelation {
 public:
  explicit InputRelation(std::string_view relation_line);
  TableFile& file() { return *table_.file; }
  const Structure& structure() { return table_.file->structure(); }
  std::uint32_t record_length() { return table_.file->record_length(); }
  bool has_condition() const { return condition_ != nullptr; }
  bool matches(const std::uint8_t* record) { return !condition_ || condition_->matches(record); }
  // Every live record that satisfies the condition, in record order; returns their count.
  using Visit = std::function<void(std::uint32_t n, const std::uint8_t* record, std::uint32_t length)>;
  std::uint64_t for_each(const Visit& visit);
  std::string name() const { return name_; }
  // The table with its field list (conditions over its records compile against it).
  OpenTable& table() { return table_; }

 private:
  std::string name_;
  OpenTable table_;
  std::unique_ptr<TableCondition> condition_;
};

// The text without blanks at either end.
std::string_view trim_blanks(std::string_view s);
// Letters without case and accents, as names compare.
std::string fold_name(std::string_view name);

// A field of a structure by its name, letters compared without case and accents; -1 none.
int find_field_folded(const Structure& s, std::string_view name);
// A list of field names separated by commas or blanks (a final `.` ends it). A name the
// structure lacks is shown with show_missing_field and makes the list fail (nullopt).
std::optional<std::vector<int>> parse_field_list(const Structure& s, std::string_view text);

struct KeyItem {
  int field = 0;
  KeyPart part;
};
// A key list: field names separated by commas, each optionally followed by `-` (descending)
// and `=` (texts by their bytes instead of in Czech order). Fields whose values do not
// compare (computed items, long texts) count as missing. Error 103 when the list is empty.
std::optional<std::vector<KeyItem>> parse_key_list(const Structure& s, std::string_view text);
SortKey key_of(const std::vector<KeyItem>& items);

// A table written beside `target` (a temporary name in the same directory) that replaces it
// when committed: synced, then renamed over the target. Without commit the temporary file is
// removed and the target is left as it was.
class TableReplacement {
 public:
  TableReplacement(const std::string& target, const Structure& structure, CreateOptions options);
  ~TableReplacement();
  TableFile& table() { return *table_; }
  void commit();

 private:
  std::string target_, temp_;
  std::unique_ptr<TableFile> table_;
  bool committed_ = false;
};

// A table that takes the place of `old`'s keeps its record identifier counter and creation
// time (written with its next header write).
void keep_identity(TableFile& table, const TableHeader& old);

// The create options that give a new table the kind, scrambling, code page and change map
// of `like`.
CreateOptions options_like(TableFile& like);

}  // namespace telun::data::modules
