// relation.h — relations for the data modules: a table, or a virtual relation joining
// further tables to it by key lists, read one virtual record at a time.
//
// A relation line (docs/modules.md, "Relation lines"):
//
//   member{!member}[marks]        member: name[(key list)]["|<]
//   objedn!zakazn(cislo=zakaznik)+
//
// The first member is the main table; each further member extends the part before it by
// the first of its records whose key fields equal the named fields of that part. A virtual
// record is one record of the main table with the matching record of every member; a main
// record that some member has no match for is passed over (an optional member gives a blank
// record instead). Records are read as they come,
// never all at once: a member is looked up through a map of its keys (key bytes and record
// number only), built by one pass over it.
//
//   RelationLine relation_line = parse_relation_line(line);
//   Relation r(relation_line);
//   RelationSelection where(r, "(castka > 100)");
//   while (r.next()) if (where.matches()) use(r.text(r.field("jmeno")));
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/structure.h"
#include "data/table_file.h"
#include "lang/value/record_conditions.h"
#include "lang/value/value.h"

namespace telun::data::modules {

// The marks a relation line may end in; which apply depends on the module.
struct RelationMarks {
  bool plus = false;          // `+`: append, counts only, or a selection follows
  bool bang = false;          // `!`: mode choice, minimal format, a second block
  bool query = false;         // `?`: check the syntax only
  bool join_more = false;     // `>`: a further relation is to be joined
  bool foreign_crlf = false;  // `"`: records of a foreign file, each ended by CR LF
  bool foreign_raw = false;   // `<`: records of a foreign file, one after another
};

struct RelationKey {
  std::string field;   // in the member
  std::string before;  // in the part before it
};

struct RelationMember {
  std::string name;               // as written, internal code page
  std::vector<RelationKey> keys;  // empty for the main table
  bool foreign_crlf = false;      // this member's own `"` or `<` mark
  bool foreign_raw = false;
  bool optional = false;          // set by a module: no match gives a blank record, not none
};

struct RelationLine {
  std::vector<RelationMember> members;
  RelationMarks marks;
};

// Reads a relation line. Error 103 for a line with no table, a key list that is not
// closed or names no field.
RelationLine parse_relation_line(std::string_view line);
// A further relation joined to one whose line ended in `>`: members with their key lists
// (each joined to the part before it), its own `>` asking for one more.
void join_relation(RelationLine& relation_line, std::string_view line);
// The marks at the end of a name or line, taken off it (trailing blanks first).
RelationMarks take_marks(std::string& text);

// A key value in the form keys are matched by: numbers by value, texts without trailing blanks.
std::string relation_key_text(const lang::Value& v);

// Host path of a table name: the drive mapping, ".rda" when the name has no extension.
std::string relation_host_path(std::string_view name);

struct RelationField {
  int member = 0;
  int index = 0;  // in the member's structure
  Field descriptor;
  std::string name;  // folded field name
};

class Relation {
 public:
  // Opens every member (error 44 for a table or structure that cannot be found) and checks
  // the key lists: a key naming a field its structure lacks shows "Pozor! polozka v RDF
  // neexistuje!" and is skipped; a member left without keys is error 103. `writable` opens
  // the main table for rewriting.
  explicit Relation(const RelationLine& relation_line, bool writable = false);
  ~Relation();
  Relation(const Relation&) = delete;
  Relation& operator=(const Relation&) = delete;

  int members() const { return static_cast<int>(members_.size()); }
  // The member's table; nullptr for a foreign file (read through its structure only).
  TableFile* table(int member);
  const std::string& member_name(int member) const;
  const Structure& structure(int member) const;
  std::uint32_t record_length(int member) const;

  // Every field of every member in order (the main table's first).
  const std::vector<RelationField>& fields() const { return fields_; }
  // A field by name: "field" (the first member that has it) or "table.field".
  std::optional<RelationField> find_field(std::string_view name) const;
  // Fields of a comma-separated list; a name the relation lacks shows "Pozor! polozka v RDF
  // neexistuje!" and is skipped.
  std::vector<RelationField> field_list(std::string_view list) const;

  // Moves to the next virtual record (deleted main records passed over); false at the end.
  bool next();
  // Back before the first record.
  void rewind();
  // Positions at main record n and completes it; false when there is none or no match.
  bool seek(std::uint32_t n);
  // Reads main record n alone (no members completed); false when there is none.
  bool read_main(std::uint32_t n);
  // The next next() reads from main record n on.
  void position_before(std::uint32_t n) { current_ = n == 0 ? 0 : n - 1; }
  std::uint32_t main_record() const { return current_; }
  std::uint32_t main_count();
  // Whether an optional member found its record for the current virtual record.
  bool matched(int member) const;
  // The current record of a member (record_length() bytes).
  const std::uint8_t* record(int member) const;
  std::uint8_t* main_buffer();

  std::string text(const RelationField& f) const;    // display text, trailing blanks removed
  lang::Value value(const RelationField& f) const;   // a number for numeric fields
  bool numeric(const RelationField& f) const;

  // Rewrites the main record from main_buffer() (a writable relation).
  void write_main();

 private:
  struct Member;
  bool complete();
  std::vector<std::unique_ptr<Member>> members_;
  std::vector<RelationField> fields_;
  std::uint32_t current_ = 0;
};

// A selection expression over a relation: a record condition in parentheses, optionally
// ended by `.` (binary search over the main table's sorted order) or `:` (the caller shows
// each selected record's image).
class RelationSelection {
 public:
  // An empty text selects every record. Condition errors as the conditions give them
  // (100 for a field the relation lacks).
  RelationSelection(Relation& relation, std::string_view text);
  bool matches();
  bool binary() const { return binary_; }
  bool show_image() const { return show_image_; }
  bool empty() const { return condition_.terms.empty(); }
  // Reads the relation to its next selected record: with `.` over a sorted main table, the
  // first is found by binary search and reading stops past the last one in order.
  bool next();

 private:
  struct Used {
    RelationField field;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool number = false;
  };
  class Fields;
  void fill_view();
  bool bound_holds(lang::Compare op);
  bool start_binary();
  bool first_is_eq() const { return condition_.terms.front().op == lang::Compare::eq; }

  Relation& relation_;
  std::vector<Used> used_;
  std::vector<std::uint8_t> view_;
  lang::RecordCondition condition_;
  bool binary_ = false;
  bool show_image_ = false;
  bool started_ = false;
  bool sorted_run_ = false;       // reading the sorted records from the first found
  std::uint32_t sorted_end_ = 0;  // last record of the sorted prefix
};

// Shows a message of the relation layer on the screen (internal code page).
void relation_notice(std::string_view text);

}  // namespace telun::data::modules
