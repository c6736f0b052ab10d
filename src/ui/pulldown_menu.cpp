// pulldown_menu.cpp — the pull-down menu's bar, lists and keys.
#include "ui/pulldown_menu.h"

#include <algorithm>

#include "input/key_names.h"
#include "lang/value/letters.h"
#include "lang/vm/interactive.h"
#include "platform/host.h"
#include "screen/commands.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "ui/choice_list.h"

namespace telun::ui {
namespace {

// Runs a menu as a stack of windows: a one-line bar at the bottom and framed lists opened over it,
// the last of which receives the keys. The run first opens the lists leading to the current value,
// then reads keys until an item is chosen, Esc is pressed on the bar or the input ends. Hot
// letters are worked out once, when a list opens. Drawing goes to the current window, so a list
// has to be on top, with its window selected, before it is drawn. Tearing down the stack selects
// the window that was current at the start.
constexpr unsigned kKeyEscape = 27;
constexpr std::uint16_t kGreyed = 8;  // the foreground of a greyed item: dark grey

// Swaps the two low nibbles and keeps the high byte: 0x0107 becomes 0x0170. Applying it twice
// gives the first value back.
std::uint16_t inverse(std::uint16_t a) {
  return static_cast<std::uint16_t>((a & 0xFF00) | ((a & 0x0F) << 4) | ((a >> 4) & 0x0F));
}

// The text of an item without "&" and without a leading in-line attribute code.
std::string plain_text(const MenuItem& item, std::uint16_t* attribute = nullptr) {
  std::string_view t = item.text;
  // The code is byte 1 followed by the attribute, low byte first: 1, 0x1E, 0 gives 0x001E. Without
  // a code the caller's attribute is left as it was, so callers preset the default.
  if (t.size() >= 3 && t[0] == 1) {
    if (attribute) *attribute = static_cast<std::uint16_t>(static_cast<unsigned char>(t[1]) | (static_cast<unsigned char>(t[2]) << 8));
    t.remove_prefix(3);
  }
  return shown_text(t);
}

// One list of the menu (the bar is list 0): its items, hot letters and current entry.
struct OpenList {
  // Index of the item this list belongs to; -1 marks the bar.
  int parent = -1;
  std::vector<int> items;
  // Runs parallel to items; 0 means the item has no hot letter.
  std::vector<unsigned char> hot;
  int current = 0;
  int window = -1;
  int row = 0, col = 0, width = 0;  // screen cells of the first item's line and the list's inner width
  std::vector<int> item_cols;       // the bar: each item's column
};

// A marked letter wins; otherwise an item takes its first letter that no earlier item holds.
// Unmarked "File" and "Find" get f and i. An item whose letters are all taken gets 0, which
// find_hot passes over.
std::vector<unsigned char> hot_letters(const MenuDefinition& menu, const std::vector<int>& items) {
  std::vector<unsigned char> hot;
  for (const int i : items) {
    unsigned char h = lang::fold_lower(marked_hot_letter(menu.items[i].text));
    if (!h) {
      for (const unsigned char c : plain_text(menu.items[i])) {
        if (c == ' ') continue;
        const unsigned char f = lang::fold_lower(c);
        if (!lang::is_letter(c) || std::find(hot.begin(), hot.end(), f) != hot.end()) continue;
        h = f;
        break;
      }
    }
    hot.push_back(h);
  }
  return hot;
}

class Pulldown {
 public:
  Pulldown(const MenuDefinition& menu, int x, int y, const PulldownOptions& options)
      : menu_(menu), options_(options), home_window_(screen::current_window_number()) {
    const screen::Screen& s = screen::screen();
    // Pixels become cells, kept on the screen: y 40 with cells 16 high gives row 2.
    bar_row_ = std::clamp(y / std::max(1, s.unit_h), 0, std::max(0, s.rows - 1));
    bar_col_ = std::clamp(x / std::max(1, s.unit_w), 0, std::max(0, s.columns - 1));
    // Read before the menu opens a window of its own, so the menu takes the colours of the window
    // it was called from.
    base_ = screen::current_window().attribute;
  }
  // Cleans up after every way out of run, so run can simply return.
  ~Pulldown() { close_all(); }

  PulldownResult run(const std::string& current_value);

 private:
  void open_bar();
  void open_list(int parent, int row, int col);
  void close_top();
  void close_all();
  void draw(const OpenList& list);
  int level() const { return static_cast<int>(lists_.size()) - 1; }
  bool has_children(int item) const { return !menu_.children(item).empty(); }
  void open_current_below();
  void move_bar(int by);
  bool choose(PulldownResult& r);
  int find_hot(const OpenList& list, unsigned char letter) const;

  // Held by reference: the definition must outlive this object.
  const MenuDefinition& menu_;
  PulldownOptions options_;
  int home_window_;
  int bar_row_ = 0, bar_col_ = 0;
  std::uint16_t base_ = 0;
  // Opening a list can move the elements, so a reference into this vector must not be used after
  // open_list or close_top.
  std::vector<OpenList> lists_;
};

void Pulldown::draw(const OpenList& list) {
  screen::begin_batch();
  const bool bar = list.parent < 0;
  for (std::size_t k = 0; k < list.items.size(); ++k) {
    const MenuItem& item = menu_.items[list.items[k]];
    // The default, which plain_text replaces if the item carries its own code.
    std::uint16_t attr = base_;
    std::string text = " " + plain_text(item, &attr) + " ";
    if (!bar && !item.mnemonic.empty()) text += item.mnemonic + " ";
    if (!bar && has_children(list.items[k])) text += "> ";
    // Padding to the list's width makes the highlight cover the whole line.
    if (!bar) text.resize(static_cast<std::size_t>(std::max<int>(list.width, static_cast<int>(text.size()))), ' ');
    // Greying comes before the inversion, so a greyed current item still shows as current: 0x17
    // becomes 0x18, then 0x81.
    if (item.disabled) attr = static_cast<std::uint16_t>((attr & 0xFFF0) | kGreyed);
    if (static_cast<int>(k) == list.current) attr = inverse(attr);
    const int row = bar ? 0 : static_cast<int>(k), col = bar ? list.item_cols[k] : 0;
    screen::write_text(row, col, reinterpret_cast<const unsigned char*>(text.data()), text.size(), attr, 0,
                       screen::kModeKeepPosition);
  }
  screen::end_batch();
}

void Pulldown::open_bar() {
  OpenList bar;
  bar.items = menu_.children(-1);
  bar.hot = hot_letters(menu_, bar.items);
  int width = 0;
  for (const int i : bar.items) {
    // Each item takes its text and a blank on both sides: "File" and "Edit" start at columns 0 and
    // 6.
    bar.item_cols.push_back(width);
    width += screen::text_cells(plain_text(menu_.items[i])) + 2;
  }
  const screen::Screen& s = screen::screen();
  screen::WindowLayout layout;
  layout.top = bar_row_, layout.left = bar_col_, layout.height = 1;
  layout.width = std::clamp(width, 1, std::max(1, s.columns - bar_col_));
  layout.attribute = base_;
  bar.window = screen::open_window(layout);
  bar.row = bar_row_, bar.col = bar_col_;
  lists_.push_back(std::move(bar));
  draw(lists_.back());
}

void Pulldown::open_list(int parent, int row, int col) {
  OpenList list;
  list.parent = parent;
  list.items = menu_.children(parent);
  list.hot = hot_letters(menu_, list.items);
  int width = 0;
  for (const int i : list.items) {
    const MenuItem& item = menu_.items[i];
    // These sums must match the text draw builds: "Open" with mnemonic "F3" takes 4 + 2 + 2 + 1 =
    // 9 cells.
    int w = screen::text_cells(plain_text(item)) + 2;
    if (!item.mnemonic.empty()) w += static_cast<int>(item.mnemonic.size()) + 1;
    if (has_children(i)) w += 2;
    width = std::max(width, w);
  }
  const screen::Screen& s = screen::screen();
  const int height = static_cast<int>(list.items.size()) + 2;
  screen::WindowLayout layout;
  layout.height = std::min(height, s.rows.load());
  layout.width = std::min(width + 2, s.columns.load());
  // A list that would run off the screen is shifted back: height 10 at row 20 of 25 starts at row
  // 15.
  layout.top = std::clamp(row, 0, std::max(0, s.rows - layout.height));
  layout.left = std::clamp(col, 0, std::max(0, s.columns - layout.width));
  layout.attribute = base_;
  layout.frame_style = 2;
  list.window = screen::open_window(layout);
  // Taken from the clamped layout, inside the frame, because lists below and the result's cell are
  // reckoned from it.
  list.row = layout.top + 1, list.col = layout.left + 1, list.width = layout.width - 2;
  lists_.push_back(std::move(list));
  draw(lists_.back());
}

void Pulldown::close_top() {
  if (lists_.empty()) return;
  if (lists_.back().window >= 0) screen::close_windows_down_to(lists_.back().window);
  lists_.pop_back();
  // The list underneath becomes the current window again, ready for the next draw.
  if (!lists_.empty() && lists_.back().window >= 0) screen::select_window(lists_.back().window);
}

void Pulldown::close_all() {
  // "hm:2" leaves the lists open as windows; "hm" draws the bar again where it was.
  std::vector<std::string> bar_texts;
  std::vector<int> bar_cols;
  // The texts are copied now because the bar's record is gone by the time it is redrawn.
  if (options_.keep_bar && !lists_.empty())
    for (std::size_t k = 0; k < lists_[0].items.size(); ++k) {
      bar_texts.push_back(" " + plain_text(menu_.items[lists_[0].items[k]]) + " ");
      bar_cols.push_back(lists_[0].item_cols[k]);
    }
  if (options_.keep_lists) {
    // Only the records are dropped; the windows stay open.
    lists_.clear();
  } else {
    while (!lists_.empty()) close_top();
  }
  screen::select_window(home_window_);
  if (bar_texts.empty() || options_.keep_lists) return;
  const screen::Window& w = screen::current_window();
  const screen::Screen& s = screen::screen();
  // Turns the bar's screen cell into one relative to the home window: bar row 5 in a window
  // starting at row 2 is row 3.
  const int row = bar_row_ - w.inner.top / std::max(1, s.unit_h), col = bar_col_ - w.inner.left / std::max(1, s.unit_w);
  for (std::size_t k = 0; k < bar_texts.size(); ++k)
    screen::write_text(row, col + bar_cols[k], reinterpret_cast<const unsigned char*>(bar_texts[k].data()),
                       bar_texts[k].size(), base_, 0, screen::kModeKeepPosition);
}

void Pulldown::open_current_below() {
  OpenList& top = lists_.back();
  const int item = top.items[top.current];
  if (!has_children(item)) return;
  if (top.parent < 0) open_list(item, bar_row_ + 1, bar_col_ + top.item_cols[top.current]);
  else open_list(item, top.row + top.current - 1, top.col + top.width + 1);
}

void Pulldown::move_bar(int by) {
  while (level() > 0) close_top();
  OpenList& bar = lists_[0];
  const int n = static_cast<int>(bar.items.size());
  // The double remainder wraps both ways: from 0 by -1 with three items it gives 2. The bar must
  // not be empty, which run checks first.
  bar.current = ((bar.current + by) % n + n) % n;
  draw(bar);
}

int Pulldown::find_hot(const OpenList& list, unsigned char letter) const {
  const unsigned char f = lang::fold_lower(letter);
  for (std::size_t k = 0; k < list.hot.size(); ++k)
    if (list.hot[k] && list.hot[k] == f) return static_cast<int>(k);
  return -1;
}

// Fills the result from the current item of the top list. A disabled item beeps and returns false,
// and the menu goes on.
bool Pulldown::choose(PulldownResult& r) {
  const OpenList& top = lists_.back();
  const int item = top.items[top.current];
  if (menu_.items[item].disabled) {
    platform::host().beep();
    return false;
  }
  r.item = item + 1;
  r.value = menu_.items[item].value;
  r.text = plain_text(menu_.items[item]);
  if (top.parent < 0) r.row = bar_row_, r.col = bar_col_ + top.item_cols[top.current];
  else r.row = top.row + top.current, r.col = top.col;
  return true;
}

PulldownResult Pulldown::run(const std::string& current_value) {
  PulldownResult r;
  open_bar();
  if (lists_[0].items.empty()) return r;
  // The path to the item holding the current value: each list down to it is opened.
  if (!current_value.empty()) {
    for (int i = 0; i < static_cast<int>(menu_.items.size()); ++i) {
      if (menu_.items[i].value != current_value) continue;
      std::vector<int> path{i};
      // Walks back to the nearest earlier item of a lower level, the parent, until level 0. It
      // relies on each nested item having such an item before it.
      for (int p = i, lv = menu_.items[i].level; lv > 0;) {
        while (--p >= 0 && menu_.items[p].level >= lv) {}
        path.insert(path.begin(), p);
        lv = menu_.items[p].level;
      }
      // Selects each step in the newest list and opens the next one; the last item is highlighted
      // but not opened.
      for (std::size_t d = 0; d < path.size(); ++d) {
        OpenList& list = lists_.back();
        list.current = static_cast<int>(std::find(list.items.begin(), list.items.end(), path[d]) - list.items.begin());
        draw(list);
        if (d + 1 < path.size()) open_current_below();
      }
      break;
    }
  }
  for (;;) {
    const auto key = lang::read_key();
    // The end of the input is reported as Esc with item 0, even when Esc would choose.
    if (!key) {
      r.key = kKeyEscape;
      return r;
    }
    r.key = *key;
    const unsigned command = list_command(*key);
    OpenList& top = lists_.back();
    const bool on_bar = top.parent < 0;
    const int n = static_cast<int>(top.items.size());
    switch (command) {
      case kListLeft:
        if (on_bar) {
          move_bar(-1);
        } else if (level() == 1) {
          // From a first-level list the neighbouring bar item opens its own list; deeper down only
          // one list closes.
          move_bar(-1);
          open_current_below();
        } else {
          close_top();
        }
        continue;
      case kListRight:
        if (on_bar) {
          move_bar(1);
        } else if (has_children(top.items[top.current])) {
          open_current_below();
        } else {
          // An item without a list under it passes on to the next bar item, from any depth, as
          // move_bar closes every open list.
          move_bar(1);
          open_current_below();
        }
        continue;
      case kListUp:
        if (on_bar) open_current_below();
        else if (top.current > 0) --top.current, draw(top);
        continue;
      case kListDown:
        if (on_bar) open_current_below();
        else top.current = (top.current + 1) % n, draw(top);
        continue;
      case kListEscape:
        // A disabled item is refused by choose, and Esc then steps back as usual.
        if (options_.escape_chooses && choose(r)) return r;
        if (on_bar) return r;
        close_top();
        continue;
      case kListEnter:
        // Items with a list under them open it instead of being chosen.
        if (has_children(top.items[top.current])) open_current_below();
        else if (choose(r)) return r;
        continue;
      default: break;
    }
    unsigned char letter = alt_letter(*key);
    // Plain characters work as hot letters too; other keys from 256 up are ignored.
    if (!letter && *key >= 32 && *key < 256) letter = static_cast<unsigned char>(*key);
    if (!letter) continue;
    const int k = find_hot(top, letter);
    if (k < 0) {
      platform::host().beep();
      continue;
    }
    top.current = k;
    draw(top);
    if (has_children(top.items[k])) open_current_below();
    else if (choose(r)) return r;
  }
}

}  // namespace

// Each row's keys are numbered consecutively from its first: 288 is 286 + 2, the third letter of
// the middle row, d.
unsigned char alt_letter(unsigned key) {
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr unsigned kFirst[] = {272, 286, 300};
  for (int r = 0; r < 3; ++r) {
    const unsigned len = static_cast<unsigned>(std::char_traits<char>::length(kRows[r]));
    if (key >= kFirst[r] && key < kFirst[r] + len) return static_cast<unsigned char>(kRows[r][key - kFirst[r]]);
  }
  return 0;
}

PulldownResult run_pulldown_menu(const MenuDefinition& menu, int x, int y, const std::string& current_value,
                                 const PulldownOptions& options) {
  Pulldown pulldown(menu, x, y, options);
  // The result is complete before the local object is destroyed and closes the windows.
  return pulldown.run(current_value);
}

}  // namespace telun::ui
