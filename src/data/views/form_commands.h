// form_commands.h — the record form's commands: the toolbar's fifteen buttons with their
// tooltips, the keys that give them, and the key line the character screen shows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace telun::data::views {

enum class FormCommand {
  first, page_back, back, forward, page_forward, last, write, add, remove, condition, undo,
  next_item, end, previous_item, append,
  none,
};

struct FormCommandInfo {
  FormCommand command;
  std::string_view tooltip;   // UTF-8
  std::string_view caption;   // the button's face
  std::uint32_t key;          // what its button sends
};

// The fifteen commands in toolbar order.
const std::vector<FormCommandInfo>& form_commands();
// The line of the main keys under the items (UTF-8).
std::string_view form_key_line();
// The command a key gives in the form (none for the keys the items edit with).
FormCommand command_of_key(std::uint32_t key);
// The buttons for the desktop host's toolbar.
std::vector<platform::ToolButton> form_tool_buttons();

}  // namespace telun::data::views
