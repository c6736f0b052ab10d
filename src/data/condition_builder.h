// condition_builder.h — the interactive condition builder of a table view: the user picks a
// field of the view, types (or picks) a value, chooses the matching criterion and the kind of
// comparison from menus, and joins simple conditions with "and" and "or". The composed text
// becomes the view's user condition (view_conditions.h).
//
// A view (grid browser, record form) implements BuilderView and calls
//   unsigned key = build_condition(view, conditions);
// when the user asks for a condition. The builder calls view.navigate() whenever the user is to
// pick a field: the view moves among its fields with its own keys and returns the first key
// it does not handle itself (Insert, BS, Esc or a printable character), with the field the user
// is on. After the condition is installed the builder calls view.refill().
//
// Text form: simple conditions `[table.]field OP value[,value...]` separated by a blank
// ("and") or by " ||" ("or"), ended by " ;". OP is == != << >> <= >=; a list writes `==`
// with its values after `,`, an interval `==low/high`; the negated list and interval put `-`
// before the operator. Text values stand in double quotes with the flag characters of the
// matching criterion after the opening quote (TextMatch below).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/view_conditions.h"

namespace telun::data {

enum class Comparison { equal, not_equal, less, greater, less_equal, greater_equal, one_of, none_of, interval, not_interval };
// The four matching criteria of text fields and their flag characters after the opening quote.
enum class TextMatch {
  substring_folded,  // `-`  : anywhere in the field, case and accents ignored
  substring_exact,   // `+-` : anywhere in the field, exactly
  equal_folded,      // none : the field starts with the value, case and accents ignored
  equal_exact,       // `+`  : the field starts with the value, exactly
};

struct SimpleCondition {
  std::string table;                 // related table (up to 8 characters), empty for the view's own
  std::string field;
  bool quoted = false;               // a text field: values in double quotes with the criterion flags
  TextMatch match = TextMatch::equal_folded;
  Comparison comparison = Comparison::equal;
  std::vector<std::string> values;   // one; several for the lists; two for the intervals
};

// The simple condition as the builder writes it.
std::string simple_condition_text(const SimpleCondition& condition);

// The condition text being composed: it remembers where each simple condition ends, so that
// BS removes the last one only.
class ConditionText {
 public:
  explicit ConditionText(std::string_view text = {});  // a text installed before (" ;" dropped)
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // Joins the next simple condition by "or" (" ||") instead of "and" (a blank).
  void join_or(bool on) { or_next_ = on; }
  // Appends a simple condition; false (nothing changed) when the text would pass 200 characters.
  bool append(const SimpleCondition& condition);
  // Removes the last simple condition; false when there is none.
  bool remove_last();

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // the text's length before each simple condition
  bool or_next_ = false;
};

// The menus' entries (UTF-8; index 0 is the menu's first entry).
inline constexpr const char* kRelationEntries[] = {" Žádná další podmínka", " A současně", " Nebo"};
inline constexpr const char* kMatchEntries[] = {
    " Podřetězec bez ohledu na diakritiku", " Podřetězec s ohledem na diakritiku",
    " Rovnost bez ohledu na diakritiku", " Rovnost s ohledem na diakritiku"};
inline constexpr const char* kComparisonEntries[] = {
    " Rovno hodnotě", " Nerovno hodnotě", " Menší než hodnota", " Větší než hodnota",
    " Menší nebo rovno hodnotě", " Větší nebo rovno hodnotě", " Jedna z hodnot seznamu",
    " Žádná z hodnot seznamu", " Interval hodnot", " Není v intervalu hodnot"};

// A field of the view as the builder sees it.
struct BuilderField {
  std::string name;                  // internal text
  std::string table;                 // related table, empty for the view's own
  int type = 0, subtype = 0;         // structure field type (Part of the table structure)
  int row = 0, column = 0;           // cell of the field on the current record, in the current window
  int width = 0;                     // edit width; 0 for long texts without one (40 is used)
  std::vector<std::string> choices;  // the value list of a type 9 field (internal text)
};

class BuilderView {
 public:
  virtual ~BuilderView() = default;
  // Lets the user move among the fields; returns the first key the view does not handle,
  // with `field` the index of the field the user is on.
  virtual unsigned navigate(int& field) = 0;
  virtual BuilderField field(int index) = 0;
  // The new condition is installed: rewind the table and refill from the first satisfying record.
  virtual void refill() = 0;
};

// Runs the builder; returns the key that ended it (Esc, or Enter on "Žádná další podmínka").
// Raises the compiler's error (the condition is then not installed) or error 32.
unsigned build_condition(BuilderView& view, ViewConditions& conditions);

// Whether a field type takes quoted text values (2 without subtype, 11, 21).
bool quoted_field(int type, int subtype);

}  // namespace telun::data
