// view_conditions.cpp — installing the global and user conditions of a view and the write guard.
#include "data/view_conditions.h"

#include "platform/os/text.h"
#include "shell/run_error.h"
#include "ui/dialogs.h"

namespace telun::data {

// Installs, measures and tests the two conditions of a view. Both setters go through install,
// which compiles the new text and checks its size together with the other condition's before
// replacing anything. check_before_write then tests a record against the global condition first
// and the user condition second. A condition without text has size 0 and holds for every record.
std::size_t ViewCondition::compiled_size() const {
  return compiled_ ? lang::compiled_size(compiled_->compiled()) : 0;
}

std::string terminated_condition(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::string out(text);
  // "cena>0" becomes "cena>0 ;", while a text already ending in ";" is kept; blanks alone give an
  // empty text, which install takes as removal.
  if (!out.empty() && out.back() != ';') out += " ;";
  return out;
}

ViewConditions::ViewConditions(OpenTable& table, std::size_t work_area) : table_(table), work_area_(work_area) {}

void ViewConditions::install(ViewCondition& target, const ViewCondition& other, std::string_view text) {
  const std::string full = terminated_condition(text);
  if (full.empty()) {
    target.text_.clear();
    target.compiled_.reset();
    return;
  }
  std::size_t pos = 0;
  // Compiled apart from target, so an exception here or in the size check leaves the old condition
  // in force.
  auto compiled = std::make_unique<TableCondition>(table_, full, pos);
  const std::size_t used = lang::compiled_size(compiled->compiled()) + other.compiled_size();
  // With the default work area both compiled forms together may take at most 4096 - 400 = 3696
  // bytes.
  if (used + kWorkAreaReserve > work_area_) raise_error(kErrLowMemory, full);
  target.text_ = full;
  target.compiled_ = std::move(compiled);
}

void ViewConditions::set_global(std::string_view text) { install(global_, user_, text); }
void ViewConditions::set_user(std::string_view text) { install(user_, global_, text); }

WriteCheck ViewConditions::check_before_write(const std::uint8_t* record) const {
  if (!global_.holds(record)) {
    ui::message_box(os::utf8_to_internal("Globální podmínka nesplněna!"), os::utf8_to_internal("Nelze zapsat větu?"), 2, 1, 1);
    return WriteCheck::global_refused;
  }
  if (!user_.holds(record) &&
      !ui::ask_yes_no(os::utf8_to_internal("Podmínka nesplněna!"), os::utf8_to_internal("Zapsat větu?")))
    return WriteCheck::user_declined;
  return WriteCheck::write;
}

}  // namespace telun::data
