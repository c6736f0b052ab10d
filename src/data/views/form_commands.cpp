// form_commands.cpp — the form's commands and their keys.
#include "data/views/form_commands.h"

#include <string>

namespace telun::data::views {
namespace {

// Keeps the form's commands in one table and derives the toolbar buttons and the key lookup from
// it. A button carries the key code of its row, so a click that sends this code and the key itself
// lead to the same command through command_of_key. The key line is a separate text and does not
// follow the table.
constexpr std::uint32_t kTab = 9, kEnter = 13, kEsc = 27, kShiftTab = 271, kUp = 328, kDown = 336;
constexpr std::uint32_t kPgUp = 329, kPgDn = 337, kCtrlPgUp = 388, kCtrlPgDn = 374, kAltPgUp = 409, kAltPgDn = 417;
constexpr std::uint32_t kCtrlEnd = 373, kF2 = 316, kF7 = 321, kF8 = 322, kF11 = 389, kAltN = 305;

}  // namespace

const std::vector<FormCommandInfo>& form_commands() {
  // Built at the first call and shared afterwards, so the returned reference stays valid; the
  // order of the rows is the order of the toolbar.
  static const std::vector<FormCommandInfo> commands = {
      {FormCommand::first, "Na první větu", "|<", kCtrlPgUp},
      {FormCommand::page_back, "O stránku vzad", "<<", kAltPgUp},
      {FormCommand::back, "O větu vzad", "<", kPgUp},
      {FormCommand::forward, "O větu vpřed", ">", kPgDn},
      {FormCommand::page_forward, "O stránku vpřed", ">>", kAltPgDn},
      {FormCommand::last, "Na poslední větu", ">|", kCtrlPgDn},
      {FormCommand::write, "Zapsat", "Z", kF2},
      {FormCommand::add, "Přidat novou větu", "+", kAltN},
      {FormCommand::remove, "Zrušit větu", "X", kF8},
      {FormCommand::condition, "Podmínka", "?", kF7},
      {FormCommand::undo, "Zrušit opravy ve větě", "U", kF11},
      {FormCommand::next_item, "Na další položku", "v", kTab},
      {FormCommand::end, "Konec", "K", kEsc},
      {FormCommand::previous_item, "Na předchozí položku", "^", kShiftTab},
      {FormCommand::append, "Na zápis", "*", kCtrlEnd},
  };
  return commands;
}

std::string_view form_key_line() {
  return "PgUp PgDn věta  F2 zapsat  Alt+N nová  F8 zrušit/obnovit  F7 podmínka  F11 zpět opravy  Esc konec";
}

FormCommand command_of_key(std::uint32_t key) {
  switch (key) {
    // Enter, Down and Up are second keys for moves that Tab and Shift+Tab give through the table,
    // where a row has room for one key.
    case kEnter: case kDown: return FormCommand::next_item;
    case kUp: return FormCommand::previous_item;
    default: break;
  }
  for (const FormCommandInfo& c : form_commands())
    if (c.key == key) return c.command;
  return FormCommand::none;
}

std::vector<platform::ToolButton> form_tool_buttons() {
  std::vector<platform::ToolButton> out;
  for (const FormCommandInfo& c : form_commands())
    out.push_back({std::string(c.caption), std::string(c.tooltip), c.key});
  return out;
}

}  // namespace telun::data::views
