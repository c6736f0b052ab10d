// toolbar_model.h — the picture toolbar as data: its buttons, six layouts, tooltips, the
// popup menu's items and what each command does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telun::platform {

struct ToolbarButton {
  std::string_view picture;  // the large picture's name ("HELP"); the small one adds "2"
  int command;               // 0 for the gap
  std::uint32_t key;         // the key the button sends; 0 when it does something else
  int tooltip;               // index into the tooltip texts
};

inline constexpr int kPopupTooltip = 0;
inline constexpr int kFirstButtonCommand = 7, kLastButtonCommand = 24;
inline constexpr int kFirstProgramMenuCommand = 25;

// The button of a picture name; nullptr for an unknown one.
const ToolbarButton* toolbar_button(std::string_view picture);
const ToolbarButton* toolbar_button_of_command(int command);
// The buttons after the popup of layout 'A'..'F' (an unknown letter is 'A'); "SPACE" is a gap.
std::vector<std::string_view> toolbar_layout(char layout);
// The picture file of a button in either size ("F2" is "F22" small).
std::string picture_file(std::string_view picture, bool small);

// A tooltip's text with its "~" marks turned into line breaks ("~~" is a "~").
std::string tooltip_lines(std::string_view text);
std::string_view tooltip_text(int index);  // UTF-8, "" for an unknown index

// The popup menu: command number and text ("&" marks the shortcut); command 0 is a separator.
struct PopupItem {
  int command;
  std::string_view text;
};
const std::vector<PopupItem>& popup_items();

// The enable flags of the commands 7..24 (all set at start).
class ToolbarCommands {
 public:
  ToolbarCommands() { enabled_.fill(true); }
  void set_enabled(int command, bool on);
  bool enabled(int command) const;
  // The key a click on a button command sends: 0 when the command sends none or is disabled.
  std::uint32_t key_of(int command) const;

 private:
  std::array<bool, kLastButtonCommand + 1> enabled_{};
};

}  // namespace telun::platform
