// toolbar_model.cpp — the toolbar's buttons, layouts, tooltips and popup menu.
#include "platform/qt/toolbar_model.h"

namespace telun::platform {
namespace {

// The last column indexes kTooltips, so UNIK's 14 picks " <Esc>", and a tooltip inserted in the
// middle means renumbering the rows after it. The gap's -1 lies outside that table, and
// tooltip_text answers it with an empty text.
constexpr ToolbarButton kButtons[] = {
    {"SPACE", 0, 0, -1},    {"HELP", 7, 315, 1},    {"HELPA", 8, 360, 2},   {"HELPC", 9, 350, 3},
    {"F2", 10, 316, 4},     {"CUT", 11, 24, 5},     {"COPY", 12, 15, 6},    {"PASTE", 13, 22, 7},
    {"TPSCR", 14, 998, 8},  {"GPSCR", 15, 991, 9},  {"KALK", 16, 324, 10},  {"UNIK", 17, 27, 14},
    {"HLEDEJ", 18, 288, 11}, {"DALSI", 19, 294, 12}, {"ZPET", 20, 12, 13},  {"PSCR", 21, 990, 15},
    {"KLA", 22, 0, 16},     {"NUM", 23, 0, 17},     {"ENTER", 24, 13, 18},
};

// Layouts A..F, the buttons after the popup and its gap; "|" is a gap.
constexpr std::string_view kLayouts[] = {
    "HELP HELPA HELPC | CUT COPY PASTE | PSCR GPSCR | KALK UNIK",
    "HELP HELPA HELPC | CUT COPY PASTE | PSCR GPSCR | KALK KLA NUM ENTER UNIK",
    "HELP HELPA | CUT COPY PASTE | TPSCR GPSCR | KALK UNIK",
    "HELP HELPA HELPC | F2 CUT COPY PASTE | PSCR GPSCR | KALK HLEDEJ DALSI ZPET UNIK",
    "HELP HELPA HELPC | F2 CUT COPY PASTE | PSCR GPSCR | KALK KLA NUM ENTER HLEDEJ DALSI ZPET UNIK",
    "HELP HELPA HELPC | F2 CUT COPY PASTE | TPSCR GPSCR | KALK HLEDEJ DALSI ZPET UNIK",
};

constexpr std::string_view kTooltips[] = {
    "Informace o programu a tiskárnách",
    " <F1> nápověda~ - příkazů~ - EDI,PRO,NAK~ - uživatelská",
    " <Alt F1> příručka",
    " <Ctrl F1> nápověda~ - příkazů~ - uživatelská",
    " <F2> uložit",
    " <Ctrl X> vyjmout",
    " <Ctrl O> kopírovat",
    " <Ctrl V> vložit",
    " <Scroll Lock>~ textový Print Screen",
    " <Scroll Lock> <6>~ grafický Print Screen",
    " <F10> kalkulačka",
    " Najít",
    " Najít další vpřed",
    " Najít další vzad",
    " <Esc>",
    " PrintScreen do PSCR.JPG",
    " Textová klávesnice",
    " Číselná klávesnice",
    " Enter",
};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run. Names are
// matched exactly, including case.
const ToolbarButton* toolbar_button(std::string_view picture) {
  for (const ToolbarButton& b : kButtons)
    if (b.picture == picture) return &b;
  return nullptr;
}

// Command 0 has to be refused explicitly: the SPACE row carries it and would otherwise be found as
// a button.
const ToolbarButton* toolbar_button_of_command(int command) {
  for (const ToolbarButton& b : kButtons)
    if (b.command == command && command != 0) return &b;
  return nullptr;
}

// The returned views point into string literals, so they outlive the call. The list starts with
// TELUN and a gap, whatever the layout.
std::vector<std::string_view> toolbar_layout(char layout) {
  // Only capital letters select a layout: 'C' gives index 2, while 'c' falls back to index 0.
  const int index = layout >= 'A' && layout <= 'F' ? layout - 'A' : 0;
  std::vector<std::string_view> out{"TELUN", "SPACE"};
  std::string_view rest = kLayouts[index];
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    out.push_back(word == "|" ? std::string_view("SPACE") : word);
    // The last word has no space after it. The rest is then emptied explicitly, because npos + 1
    // wraps to 0 and the same word would be read again without end.
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  return out;
}

std::string picture_file(std::string_view picture, bool small) {
  std::string name(picture);
  if (small) name += '2';  // "F2" becomes "F22"
  return name + ".png";
}

std::string tooltip_lines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Working byte by byte suits UTF-8 here, since '~' is ASCII and cannot occur inside a
    // multi-byte character.
    if (text[i] != '~') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '~') {
      out += '~';
      // Skips the second mark of a pair, so "a~~b" gives "a~b" while "a~b" gives two lines.
      ++i;
    } else {
      out += '\n';
    }
  }
  return out;
}

std::string_view tooltip_text(int index) {
  return index >= 0 && index < static_cast<int>(std::size(kTooltips)) ? kTooltips[index] : std::string_view();
}

const std::vector<PopupItem>& popup_items() {
  static const std::vector<PopupItem> items = {
      {1, "&Nastavení tisku"}, {2, "&Parametry tisku"}, {3, "&Zkouška tisku"}, {0, ""},
      {4, "&O aplikaci Telun"}, {5, "&Verze systému"},  {0, ""},               {6, "&Konec"},
  };
  return items;
}

// The array has slots 0..24, but numbers below 7 are turned away here and in enabled(), so a menu
// command never counts as an enabled button.
void ToolbarCommands::set_enabled(int command, bool on) {
  if (command >= kFirstButtonCommand && command <= kLastButtonCommand) enabled_[command] = on;
}

bool ToolbarCommands::enabled(int command) const {
  return command >= kFirstButtonCommand && command <= kLastButtonCommand && enabled_[command];
}

// An answer of 0 does not tell why: KLA (22) is in the table with key 0 and gives the same result
// as a disabled button.
std::uint32_t ToolbarCommands::key_of(int command) const {
  if (!enabled(command)) return 0;
  const ToolbarButton* b = toolbar_button_of_command(command);
  return b ? b->key : 0;
}

}  // namespace telun::platform
