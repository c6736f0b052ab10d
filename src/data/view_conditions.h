// view_conditions.h — the conditions of a table view (a grid browser or a record form): the
// global condition that the program gives, which the view never shows past and never writes
// past, and the user condition composed with the condition builder (condition_builder.h) or
// given by the program, which filters the records shown and is asked about before a write.
//
// How a view uses it:
//   ViewConditions conditions(table);            // one per view, over the view's open table
//   conditions.set_global(text);                 // text as the program gives it ("cena>>0 ;")
//   ... for each record read: if (!conditions.holds(record)) skip it;
//   ... before writing a changed record:
//   if (conditions.check_before_write(record) != WriteCheck::write) do not write;
// The texts are condition texts of the builder's form (see condition_builder.h); a text that
// fails to compile raises its run-time error and leaves the condition as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/table_conditions.h"
#include "data/table_vars.h"

namespace telun::data {

inline constexpr std::size_t kMaxConditionText = 200;  // characters, without the closing " ;"
inline constexpr std::size_t kViewWorkArea = 4096;     // bytes of a view's work area by default
inline constexpr std::size_t kWorkAreaReserve = 400;   // bytes that must stay free after a condition

// One condition: its text and its compiled form (none while the text is empty).
class ViewCondition {
 public:
  const std::string& text() const { return text_; }
  bool empty() const { return !compiled_; }
  bool holds(const std::uint8_t* record) const { return !compiled_ || compiled_->matches(record); }
  std::size_t compiled_size() const;

 private:
  friend class ViewConditions;
  std::string text_;
  std::unique_ptr<TableCondition> compiled_;
};

enum class WriteCheck {
  write,            // both conditions hold, or the user agreed to write past the user condition
  global_refused,   // the global condition does not hold: the record cannot be written
  user_declined,    // the user condition does not hold and the user answered No
};

class ViewConditions {
 public:
  // work_area: the bytes of the view's work area free for its conditions.
  explicit ViewConditions(OpenTable& table, std::size_t work_area = kViewWorkArea);

  // Compile and install a condition text (with or without the closing ";"); an empty text
  // removes the condition. Errors: the compiler's (100, 63, 121), 32 when less than 400
  // bytes of the work area would stay free. The condition keeps its text on error.
  void set_global(std::string_view text);
  void set_user(std::string_view text);

  const ViewCondition& global() const { return global_; }
  const ViewCondition& user() const { return user_; }
  OpenTable& table() const { return table_; }

  // Both conditions hold for the record (a record of the table's length).
  bool holds(const std::uint8_t* record) const { return global_.holds(record) && user_.holds(record); }

  // The write guard: the global condition refused with the box "Globální podmínka nesplněna!"
  // / "Nelze zapsat větu?"; the user condition asked about with "Podmínka nesplněna!" /
  // "Zapsat větu?".
  WriteCheck check_before_write(const std::uint8_t* record) const;

 private:
  void install(ViewCondition& target, const ViewCondition& other, std::string_view text);
  OpenTable& table_;
  std::size_t work_area_;
  ViewCondition global_, user_;
};

// A condition text made ready for the compiler: blanks trimmed, " ;" at its end.
std::string terminated_condition(std::string_view text);

}  // namespace telun::data
