// menu_bar.cpp — the program menu bar on the character screen.
#include "ui/menu_bar.h"

#include <utility>

#include "input/key_names.h"
#include "input/key_queue.h"
#include "input/key_reader.h"
#include "lang/vm/interactive.h"
#include "platform/host.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/charset.h"
#include "screen/screen.h"
#include "screen/text_writer.h"
#include "screen/windows.h"

namespace telun::ui {
namespace {

constexpr unsigned kEscapeKey = 27;

// State of the one bar, shared by every function below. A set menu means a bar is installed, and
// in_host tells whether the host shows it or row 0 of the character screen does. last_choice is a
// 1-based index into menu->items, so it is reset whenever the menu is replaced.
struct Bar {
  std::optional<MenuDefinition> menu;
  std::string current;
  int last_choice = 0;
  bool in_host = false;               // the host shows it (the desktop window's menu bar)
  std::vector<screen::Cell> covered;  // the top row under the bar
};
Bar& bar() {
  static Bar b;
  return b;
}

void draw_bar() {
  Bar& b = bar();
  if (!b.menu || b.in_host) return;
  // The bar is drawn through window 0, so the program's own window is noted here and selected
  // again at the end.
  const int previous = screen::current_window_number();
  if (!screen::select_window(0)) return;
  std::string line;
  // Titles get a blank on each side: "&File" and "&Edit" give " File  Edit ".
  for (const int i : b.menu->children(-1)) line += " " + shown_text(b.menu->items[i].text) + " ";
  const screen::Screen& s = screen::screen();
  // Padding to the full width wipes what an earlier, longer bar or the program left on the row.
  if (static_cast<int>(line.size()) < s.columns) line.append(static_cast<std::size_t>(s.columns) - line.size(), ' ');
  screen::write_text(0, 0, reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                     screen::window(0).attribute, 0, screen::kModeKeepPosition);
  screen::select_window(previous);
}

}  // namespace

namespace {

// The items as the host shows them.
std::vector<platform::MenuBarItem> host_items(const MenuDefinition& menu) {
  // One entry for each menu item, in the same order: host_choice uses the host's item number minus
  // one as an index into menu.items, so none may be left out here.
  std::vector<platform::MenuBarItem> items;
  for (const MenuItem& m : menu.items) {
    platform::MenuBarItem h;
    h.level = m.level;
    h.text = os::internal_to_utf8(m.text);
    h.help = os::internal_to_utf8(m.help);
    h.shortcut = m.key ? os::internal_to_utf8(input::key_display_name(m.key)) : std::string();
    h.picture = m.picture.empty() ? std::string() : os::host_path(os::internal_to_utf8(m.picture));
    h.enabled = !m.disabled;
    items.push_back(std::move(h));
  }
  return items;
}

// A choice made in the host's bar: kept for the program, a key mnemonic acting as its key.
void host_choice(int item) {
  Bar& b = bar();
  // Item numbers start at 1: with five items, 0 and 6 are ignored, as is a choice arriving after
  // the bar was removed.
  if (!b.menu || item < 1 || item > static_cast<int>(b.menu->items.size())) return;
  const MenuItem& m = b.menu->items[static_cast<std::size_t>(item - 1)];
  if (m.disabled) return;
  b.last_choice = item;
  b.current = m.value;
  if (m.key) input::push_key(m.key);
}

}  // namespace

void install_menu_bar(MenuDefinition menu, std::string current_value) {
  Bar& b = bar();
  input::reader_hooks().menu_choice = host_choice;
  // A true result means the host shows the bar itself; otherwise it is drawn on row 0 below.
  if (platform::host().show_menu_bar(host_items(menu))) {
    if (!b.menu) b.covered.clear();
    b.menu = std::move(menu);
    b.current = std::move(current_value);
    b.last_choice = 0;
    b.in_host = true;
    return;
  }
  b.in_host = false;
  // The row is saved only when no menu is installed yet. Replacing a bar must keep the first copy,
  // or the old bar would be saved as the program's own row.
  if (!b.menu) {
    screen::Screen& s = screen::screen();
    b.covered.clear();
    for (int c = 0; c < s.columns; ++c) b.covered.push_back(*s.cell(0, c));
  }
  b.menu = std::move(menu);
  b.current = std::move(current_value);
  b.last_choice = 0;
  draw_bar();
}

void remove_menu_bar() {
  Bar& b = bar();
  if (!b.menu) return;
  // last_choice is left alone, so a choice made before the removal can still be taken.
  b.menu.reset();
  if (b.in_host) {
    platform::host().hide_menu_bar();
    b.in_host = false;
    return;
  }
  // The top row as it was under the bar.
  const int previous = screen::current_window_number();
  if (screen::select_window(0)) {
    screen::begin_batch();
    const screen::Screen& s = screen::screen();
    // Each saved cell has its own attribute, so the row is redrawn in runs of one character inside
    // a batch.
    for (int c = 0; c < static_cast<int>(b.covered.size()); ++c) {
      const unsigned char ch = screen::convert_char(static_cast<unsigned char>(b.covered[c].character), 1, 0);
      char32_t u = os::internal_to_unicode(ch);
      if (!u) u = U' ';
      screen::draw_run(0, c * s.cell_w, &u, 1, b.covered[c].attribute);
    }
    screen::end_batch();
    screen::select_window(previous);
  }
}

bool menu_bar_installed() { return bar().menu.has_value(); }

PulldownResult wait_menu_bar() {
  Bar& b = bar();
  if (!b.menu) return {};
  if (b.in_host) {
    // The desktop's bar: wait for a choice in it; Esc gives up.
    b.last_choice = 0;
    // host_choice sets last_choice from the reader hook, so it is looked at before each wait. The
    // 100 ms limit brings the loop back here even when no key comes.
    for (;;) {
      if (b.last_choice) {
        const MenuItem& m = b.menu->items[static_cast<std::size_t>(b.last_choice - 1)];
        PulldownResult r;
        r.item = b.last_choice;
        r.value = m.value;
        r.text = shown_text(m.text);
        return r;
      }
      const auto key = lang::wait_key(std::chrono::milliseconds(100));
      // Closed input is reported like Esc, since otherwise the loop would never end.
      if (lang::input_closed() || (key && *key == kEscapeKey)) {
        PulldownResult r;
        r.key = 27;
        return r;
      }
      if (key) {  // another key ends the wait and stays for the program
        lang::keep_key(*key);
        PulldownResult r;
        r.key = *key;
        return r;
      }
    }
  }
  PulldownOptions options;
  options.keep_bar = true;
  const PulldownResult r = run_pulldown_menu(*b.menu, 0, 0, b.current, options);
  // The bar is drawn again after the pull-down, before the choice is recorded.
  draw_bar();
  if (r.item) {
    b.last_choice = r.item;
    b.current = r.value;
    const std::uint32_t key = b.menu->items[static_cast<std::size_t>(r.item - 1)].key;
    // The item's key is handed back to the input, so the program reads it as if it had been
    // pressed.
    if (key) lang::keep_key(key);
  }
  return r;
}

int take_menu_bar_choice() { return std::exchange(bar().last_choice, 0); }

bool enable_menu_bar_item(std::string_view value, bool enabled) {
  Bar& b = bar();
  if (!b.menu) return false;
  bool found = false;
  for (MenuItem& item : b.menu->items)
    if (item.value == value) item.disabled = !enabled, found = true;
  // The host holds its own copy of the items and needs the whole list again. The drawn bar shows
  // only titles, without the disabled state, so it needs no redraw.
  if (found && b.in_host) platform::host().show_menu_bar(host_items(*b.menu));
  return found;
}

}  // namespace telun::ui
