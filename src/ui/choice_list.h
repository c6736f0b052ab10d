// choice_list.h — the choice list: a framed text window with one item per line, a highlighted
// current item, marking of several items and search by typing. Program menus, pick lists and
// the run time's own lists (files, drives, menu files) all go through it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::ui {

// Commands 513..532 of the "menu" key settings, in their order.
enum ListCommand : unsigned {
  kListUp = 513, kListDown, kListPageUp, kListPageDown, kListFirstCtrl, kListLastCtrl, kListHome, kListEnd,
  kListLeft, kListRight, kListEnter, kListEscape, kListInsert, kListMark, kListUnmark, kListMarkAllCtrl,
  kListMarkAllPlus, kListUnmarkAllCtrl, kListUnmarkAllMinus, kListClearSearch,
};
inline constexpr int kListKeyCount = 20;
// The command of a key under the key settings in force; other keys come back unchanged.
unsigned list_command(unsigned key);

inline constexpr std::size_t kMaxSearchText = 131;
inline constexpr const char* kDefaultListHint = "Esc - konec";
inline constexpr const char* kMarkingHint = "* Označit: Alt T, Zrušit označení: Alt U";

struct ChoiceHeader {
  bool frame = true, shadow = false;
  bool marking = false;        // Alt+T, Alt+U, Ctrl+T, Ctrl+U, keypad + and -, Ins
  bool search = false;         // printable keys search the items' starts
  bool menu_bar = false;       // Left and Right leave the list with their command
  int current = 1;             // the item current at the start (1-based)
  int row = -1, col = -1;      // the window's top left on the screen in cells (-1: centred)
  int height = 0, width = 0;   // the window's outer size in cells (0: as the items need)
  // Normal item, current item, marked item, frame and title; 0: from the current window.
  std::array<std::uint16_t, 4> attributes{};
  std::string title, hint;     // internal text; an empty hint shows "Esc - konec"
  std::vector<unsigned> leave_keys;  // further keys that leave the list with their code
  bool keep_open = false;      // the list's window stays on the screen afterwards
};

struct ChoiceResult {
  int chosen = 0;              // the item chosen with Enter (1-based); 0 after Esc
  unsigned key = 0;            // the key that ended the list (command code for Left/Right)
  int current = 0;             // the current item when the list ended
  std::vector<bool> marked;    // per item (empty when marking is off)
  int window = -1;             // the window left open (keep_open), else -1
  bool left_by_key() const { return chosen == 0 && key != 0 && key != kListEscape; }
};

// Item n (0-based) as internal text; called only for items drawn or searched.
using ItemText = std::function<std::string(int index)>;

ChoiceResult choose_from_list(const ChoiceHeader& header, int count, const ItemText& item);
// A packed text list: each text after a length byte that counts itself and the text, ended
// by a zero length byte; the first text is the title, the second the hint, then the items.
ChoiceResult choose_from_strings(const ChoiceHeader& header, std::string_view packed);
std::string pack_texts(const std::vector<std::string>& texts);
std::vector<std::string> unpack_texts(std::string_view packed);

// The state of a list between keys, apart from the screen.
class ChoiceState {
 public:
  ChoiceState(int count, int current, int page, bool marking, bool search, const ItemText& item);
  enum class Step { stay, chosen, escape, left };
  Step key(unsigned key, bool menu_bar, const std::vector<unsigned>& leave_keys, const std::function<void()>& beep);
  int current() const { return current_; }   // 0-based
  int top() const { return top_; }
  bool marked(int i) const { return !marked_.empty() && marked_[static_cast<std::size_t>(i)]; }
  const std::vector<bool>& marks() const { return marked_; }
  const std::string& search_text() const { return search_; }
  // Asked when a typed c finds nothing (the question "Nehledáte CH?"): yes searches for ch.
  void set_ch_question(std::function<bool()> ask) { ask_ch_ = std::move(ask); }
  unsigned command() const { return command_; }

 private:
  void move(int to);
  bool starts_with_search(int i) const;
  bool find_from(int from);
  bool ends_with_c() const;
  bool find_ch();
  int count_, current_, top_ = 0, page_;
  std::vector<bool> marked_;
  bool search_on_;
  std::string search_;
  const ItemText& item_;
  unsigned command_ = 0;
  std::function<bool()> ask_ch_;
};

}  // namespace telun::ui
