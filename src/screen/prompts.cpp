// prompts.cpp — prompts, the echo of the typed line and the interactive hint on the screen.
#include <algorithm>

#include "screen/commands.h"
#include "screen/text_writer.h"

namespace telun::screen {
namespace {

// Where the echo of the line being typed starts, and how many cells it took last time.
struct EchoState {
  int x = 0, y = 0, shown = 0;
};
EchoState& echo() {
  static EchoState e;
  return e;
}

void write_here(std::string_view text, int mode = 0) {
  write_text(-1, -1, reinterpret_cast<const unsigned char*>(text.data()), text.size(), current_window().attribute, 0,
             mode);
}

}  // namespace

void show_prompt(std::string_view prompt) {
  const Window& w = current_window();
  if (w.x != w.inner.left) write_here("\n");
  write_here(prompt);
  echo() = {current_window().x, current_window().y, 0};
}

void show_input(std::string_view line, bool done) {
  Window& w = current_window();
  EchoState& e = echo();
  w.x = e.x, w.y = e.y;
  std::string text(line);
  // Blanks over what a longer line showed before (after Backspace).
  const int shown = static_cast<int>(text.size());
  std::string cover = text;
  if (e.shown > shown) cover.append(static_cast<std::size_t>(e.shown - shown), ' ');
  write_here(cover);
  e.shown = shown;
  // The caret goes to the end of the typed text, not of the blanks.
  w.x = std::min(w.inner.right, e.x + shown * std::max(1, w.advance));
  set_caret_at(w.x, w.y);
  if (done) write_here("\n");
}

void show_hint(std::string_view hint) {
  const int previous = current_window_number();
  if (!select_window(0)) return;
  const Screen& s = screen();
  write_text(s.rows - 1, 0, reinterpret_cast<const unsigned char*>(hint.data()), hint.size(), window(0).attribute, 0,
             kModeKeepPosition);
  select_window(previous);
}

}  // namespace telun::screen
