// menu_bar.cpp — the program menu bar on the character screen.
#include "ui/menu_bar.h"

#include <utility>

#include "lang/vm/interactive.h"
#include "platform/os/text.h"
#include "screen/charset.h"
#include "screen/screen.h"
#include "screen/text_writer.h"
#include "screen/windows.h"

namespace telun::ui {
namespace {

struct Bar {
  std::optional<MenuDefinition> menu;
  std::string current;
  int last_choice = 0;
  std::vector<screen::Cell> covered;  // the top row under the bar
};
Bar& bar() {
  static Bar b;
  return b;
}

void draw_bar() {
  Bar& b = bar();
  if (!b.menu) return;
  const int previous = screen::current_window_number();
  if (!screen::select_window(0)) return;
  std::string line;
  for (const int i : b.menu->children(-1)) line += " " + shown_text(b.menu->items[i].text) + " ";
  const screen::Screen& s = screen::screen();
  if (static_cast<int>(line.size()) < s.columns) line.append(static_cast<std::size_t>(s.columns) - line.size(), ' ');
  screen::write_text(0, 0, reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                     screen::window(0).attribute, 0, screen::kModeKeepPosition);
  screen::select_window(previous);
}

}  // namespace

void install_menu_bar(MenuDefinition menu, std::string current_value) {
  Bar& b = bar();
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
  b.menu.reset();
  // The top row as it was under the bar.
  const int previous = screen::current_window_number();
  if (screen::select_window(0)) {
    screen::begin_batch();
    const screen::Screen& s = screen::screen();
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
  PulldownOptions options;
  options.keep_bar = true;
  const PulldownResult r = run_pulldown_menu(*b.menu, 0, 0, b.current, options);
  draw_bar();
  if (r.item) {
    b.last_choice = r.item;
    b.current = r.value;
    const std::uint32_t key = b.menu->items[static_cast<std::size_t>(r.item - 1)].key;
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
  return found;
}

}  // namespace telun::ui
