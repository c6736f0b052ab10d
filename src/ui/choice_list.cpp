// choice_list.cpp — the choice list's keys, its window and its drawing.
#include "ui/choice_list.h"

#include <algorithm>
#include <cstdio>

#include "lang/value/letters.h"
#include "lang/vm/interactive.h"
#include "platform/host.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "ui/dialogs.h"
#include "ui/key_lists.h"
#include "shell/run_error.h"

namespace telun::ui {
namespace {

// Shows a list in a window and lets the user move, mark and search until a key ends the choice.
// choose_from_list works out size, place and colours, then loops: draw_items paints the visible
// rows from ChoiceState, a key is read, and ChoiceState::key changes the state or says how the
// list ends. ChoiceState draws nothing and asks for item texts by index from 0, while positions in
// the header and the result count from 1. choose_from_strings unpacks its texts and goes the same
// way.
constexpr unsigned kKeyBackspace = 8, kKeyTab = 9;
constexpr char kMarkChar = 16;

bool printable(unsigned key) { return (key >= 32 && key < 127) || (key >= 128 && key < 256); }

// An item's text without the blanks it starts with.
std::string_view start_of(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string_view(text).substr(i);
}

}  // namespace

unsigned list_command(unsigned key) { return key_list_command("menu", kListKeyCount, kListUp, key); }

ChoiceState::ChoiceState(int count, int current, int page, bool marking, bool search, const ItemText& item)
    : count_(std::max(0, count)), current_(0), page_(std::max(1, page)), search_on_(search), item_(item) {
  if (marking) marked_.assign(static_cast<std::size_t>(count_), false);
  // current counts from 1, so 1 is item 0; the clamp turns 0 or a number past the end into the
  // nearest item.
  move(std::clamp(current - 1, 0, std::max(0, count_ - 1)));
}

void ChoiceState::move(int to) {
  if (count_ == 0) return;
  current_ = std::clamp(to, 0, count_ - 1);
  if (current_ < top_) top_ = current_;
  // Scrolls just far enough: with a page of 5 and top_ at 0, moving to item 7 gives top_ 3, which
  // shows items 3 to 7.
  if (current_ >= top_ + page_) top_ = current_ - page_ + 1;
  top_ = std::clamp(top_, 0, std::max(0, count_ - page_));
}

// search_ must not be empty, as back() is read at the end; the callers see to that. The item's
// leading blanks are skipped and case is ignored.
bool ChoiceState::starts_with_search(int i) const {
  const std::string text = item_(i);
  const std::string_view start = start_of(text);
  if (start.size() < search_.size()) return false;
  for (std::size_t k = 0; k < search_.size(); ++k)
    if (lang::fold_lower(static_cast<unsigned char>(start[k])) != lang::fold_lower(static_cast<unsigned char>(search_[k])))
      return false;
  // A typed c is the letter c, not the start of the Czech letter ch.
  const auto folded = [](char c) { return lang::fold_lower(static_cast<unsigned char>(c)); };
  // So "c" passes over "chata" but finds "cena", while "ch" finds "chata".
  return !(folded(search_.back()) == 'c' && start.size() > search_.size() && folded(start[search_.size()]) == 'h');
}

bool ChoiceState::ends_with_c() const {
  return !search_.empty() && lang::fold_lower(static_cast<unsigned char>(search_.back())) == 'c' &&
         search_.size() < kMaxSearchText;
}

// On failure the h is taken back, leaving the search as it was; key() then removes the c as well.
bool ChoiceState::find_ch() {
  search_.push_back('h');
  if (find_from(current_)) return true;
  search_.pop_back();
  return false;
}

// Tries each item once, wrapping past the end: with 5 items and from 3, the order is 3, 4, 0, 1,
// 2. from may equal count_, as after Tab on the last item.
bool ChoiceState::find_from(int from) {
  for (int n = 0; n < count_; ++n) {
    const int i = (from + n) % count_;
    if (starts_with_search(i)) {
      move(i);
      return true;
    }
  }
  return false;
}

// The order of the tests settles which meaning a key gets: list commands, then marking, then
// leave_keys, and search last. A character given in leave_keys thus cannot be typed into the
// search, and a leave key that is also a movement key only moves.
ChoiceState::Step ChoiceState::key(unsigned key, bool menu_bar, const std::vector<unsigned>& leave_keys,
                                   const std::function<void()>& beep) {
  const unsigned command = list_command(key);
  command_ = command;
  const bool marking = !marked_.empty();
  auto mark_all = [this](bool on) { std::fill(marked_.begin(), marked_.end(), on); };
  switch (command) {
    case kListUp: move(current_ - 1); return Step::stay;
    case kListDown: move(current_ + 1); return Step::stay;
    case kListPageUp: move(current_ - page_); return Step::stay;
    case kListPageDown: move(current_ + page_); return Step::stay;
    case kListFirstCtrl:
    case kListHome: move(0); return Step::stay;
    case kListLastCtrl:
    case kListEnd: move(count_ - 1); return Step::stay;
    case kListEnter: return count_ > 0 ? Step::chosen : Step::stay;
    case kListEscape: return Step::escape;
    case kListLeft:
    case kListRight: return menu_bar ? Step::left : Step::stay;
    default: break;
  }
  if (marking && count_ > 0) {
    switch (command) {
      case kListInsert: marked_[current_] = !marked_[current_]; return Step::stay;
      case kListMark: marked_[current_] = true; return Step::stay;
      case kListUnmark: marked_[current_] = false; return Step::stay;
      case kListMarkAllCtrl:
      case kListMarkAllPlus: mark_all(true); return Step::stay;
      case kListUnmarkAllCtrl:
      case kListUnmarkAllMinus: mark_all(false); return Step::stay;
      default: break;
    }
  }
  if (std::find(leave_keys.begin(), leave_keys.end(), key) != leave_keys.end()) {
    // The raw key replaces the command, so choose_from_list can report which leave key was
    // pressed.
    command_ = key;
    return Step::left;
  }
  if (!search_on_) return Step::stay;
  if (command == kListClearSearch) {
    search_.clear();
  } else if (key == kKeyBackspace) {
    if (search_.empty()) {
      if (beep) beep();
    } else {
      search_.pop_back();
      // Starts at the top because the shorter text may match an earlier item.
      if (!search_.empty()) find_from(0);
    }
  } else if (key == kKeyTab) {
    if (!search_.empty()) find_from(current_ + 1);
  } else if (printable(key)) {
    if (search_.size() >= kMaxSearchText) {
      if (beep) beep();
    } else {
      search_.push_back(static_cast<char>(key));
      // The added character is kept only if something matches: the current item first, so that the
      // bar does not move without need, then the items after it, wrapping round, and last the ch
      // question. That question comes only after a failed search ending in c.
      if (!starts_with_search(current_) && !find_from(current_) && !(ends_with_c() && ask_ch_ && ask_ch_() && find_ch())) {
        search_.pop_back();
        if (beep) beep();
      }
    }
  }
  return Step::stay;
}

std::string pack_texts(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) {
    const std::size_t n = std::min<std::size_t>(t.size(), 254);
    // The count byte includes itself, so "abc" is stored as 4, a, b, c and an empty text as 1,
    // which leaves 0 free to end the block. 254 is the longest text whose count fits in one byte.
    out.push_back(static_cast<char>(n + 1));
    out.append(t, 0, n);
  }
  out.push_back('\0');
  return out;
}

std::vector<std::string> unpack_texts(std::string_view packed) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < packed.size()) {
    const unsigned n = static_cast<unsigned char>(packed[i]);
    if (n == 0) break;
    // A count that runs past the end of packed is cut to the bytes there; i then passes the size
    // and the loop ends.
    const std::size_t len = std::min<std::size_t>(n - 1, packed.size() - i - 1);
    out.emplace_back(packed.substr(i + 1, len));
    i += n;
  }
  return out;
}

namespace {

// The list's window, closed whatever way the list ends.
class ListWindow {
 public:
  ListWindow(const screen::WindowLayout& layout, bool keep)
      : previous_(screen::current_window_number()), number_(screen::open_window(layout)), keep_(keep) {}
  // Runs too when an item text or a key read throws. A kept window stays open, but the earlier
  // window is still made current again.
  ~ListWindow() {
    if (number_ >= 0 && !keep_) screen::close_windows_down_to(number_);
    screen::select_window(previous_);
  }
  bool open() const { return number_ >= 0; }
  int number() const { return number_; }

 private:
  int previous_, number_;
  bool keep_;
};

void draw_items(const ChoiceState& state, int count, int rows, int inner_cells, const ItemText& item,
                const std::array<std::uint16_t, 4>& attrs) {
  screen::begin_batch();
  for (int r = 0; r < rows; ++r) {
    const int i = state.top() + r;
    std::string line;
    std::uint16_t attr = attrs[0];
    if (i < count) {
      line = " " + item(i);
      if (state.marked(i)) {
        line[0] = kMarkChar;
        attr = attrs[2];
      }
      // Tested last, so a marked item under the bar takes the bar's colour and shows its mark only
      // by the character in front.
      if (i == state.current()) attr = attrs[1];
    }
    const int cells = screen::text_cells(line);
    if (cells < inner_cells) line.append(static_cast<std::size_t>(inner_cells - cells), ' ');
    screen::write_text(r, 0, reinterpret_cast<const unsigned char*>(line.data()), line.size(), attr, 0,
                       screen::kModeKeepPosition);
  }
  screen::end_batch();
}

[[noreturn]] void too_high(int lines) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d", lines);
  screen::show_hint(os::utf8_to_internal(std::string("Menu vyšší o ") + text));
  lang::read_key();
  raise_error(kErrListTooHigh);
}

}  // namespace

ChoiceResult choose_from_list(const ChoiceHeader& header, int count, const ItemText& item) {
  const screen::Screen& s = screen::screen();
  const int screen_rows = s.rows, screen_cols = s.columns;
  const int border = header.frame ? 2 : 0;
  int height = header.height > 0 ? header.height : count + border;
  // Tested before the window is opened, so nothing needs closing when too_high throws. 30 framed
  // items on 25 rows need 32, and the message says 0007.
  if (height > screen_rows) too_high(height - screen_rows);
  height = std::max(height, border + 1);
  int width = header.width;
  if (width <= 0) {
    int cells = std::max(screen::text_cells(header.title), screen::text_cells(header.hint.empty() ? kDefaultListHint : header.hint));
    const int sample = std::min(count, 2000);  // long lists: the width of their first items
    // The extra 1 is the mark column that draw_items puts in front. If the widest item has 10
    // cells and title and hint are shorter, a framed window becomes 11 + 2 + 1 = 14 wide.
    for (int i = 0; i < sample; ++i) cells = std::max(cells, screen::text_cells(item(i)) + 1);
    width = std::min(screen_cols, cells + border + 1);
  }
  width = std::clamp(width, border + 1, std::max(border + 1, screen_cols));
  const int top = header.row >= 0 ? std::min(header.row, std::max(0, screen_rows - height)) : (screen_rows - height) / 2;
  const int left = header.col >= 0 ? std::min(header.col, std::max(0, screen_cols - width)) : (screen_cols - width) / 2;

  const screen::Window& under = screen::current_window();
  std::array<std::uint16_t, 4> attrs = header.attributes;
  const std::uint16_t base = under.attribute;
  if (!attrs[0]) attrs[0] = base;
  // Swaps the two low nibbles for the bar and keeps the high byte: 0x011F becomes 0x01F1.
  if (!attrs[1]) attrs[1] = static_cast<std::uint16_t>((base & 0xFF00) | ((base & 0x0F) << 4) | ((base >> 4) & 0x0F));
  if (!attrs[2]) attrs[2] = attrs[0];
  if (!attrs[3]) attrs[3] = attrs[0];

  screen::WindowLayout layout;
  layout.top = top, layout.left = left, layout.height = height, layout.width = width;
  layout.attribute = attrs[3];
  layout.frame_style = header.frame ? 2 : 0;
  layout.flags = header.shadow ? screen::kWindowShadow : 0;
  layout.title = {header.title, 1};
  layout.footer = {header.hint.empty() ? os::utf8_to_internal(kDefaultListHint) : header.hint, 1};
  ListWindow window(layout, header.keep_open);
  ChoiceResult result;
  if (!window.open()) return result;
  result.window = header.keep_open ? window.number() : -1;

  const int rows = height - border, inner_cells = width - border;
  ChoiceState state(count, header.current, rows, header.marking, header.search, item);
  state.set_ch_question([] {
    return message_box(os::utf8_to_internal("Postupný výběr pro písmeno C nebo CH"),
                       os::utf8_to_internal("C nenalezeno! Nehledáte CH?"), 3, 4, 1) == 6;
  });
  const auto beep = [] { platform::host().beep(); };
  for (;;) {
    draw_items(state, count, rows, inner_cells, item, attrs);
    const auto key = lang::read_key();
    // No key to be had counts as Escape; going round again would leave the loop without an end.
    if (!key) {
      result.key = kListEscape;
      break;
    }
    const ChoiceState::Step step = state.key(*key, header.menu_bar, header.leave_keys, beep);
    if (step == ChoiceState::Step::stay) continue;
    result.key = state.command();
    if (step == ChoiceState::Step::chosen) result.chosen = state.current() + 1;
    break;
  }
  result.current = state.current() + 1;
  result.marked = state.marks();
  return result;
}

ChoiceResult choose_from_strings(const ChoiceHeader& header, std::string_view packed) {
  std::vector<std::string> texts = unpack_texts(packed);
  ChoiceHeader h = header;
  if (!texts.empty()) h.title = texts[0];
  if (texts.size() > 1) h.hint = texts[1];
  // The first two texts are the title and the hint, so five texts make three items, and two or
  // fewer make an empty list.
  const int count = texts.size() > 2 ? static_cast<int>(texts.size()) - 2 : 0;
  return choose_from_list(h, count, [&texts](int i) { return texts[static_cast<std::size_t>(i) + 2]; });
}

}  // namespace telun::ui
