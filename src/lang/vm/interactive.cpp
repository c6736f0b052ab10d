// interactive.cpp — the interpreter's key calls, the line prompt and the interactive command mode.
#include "lang/vm/interactive.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "input/key_queue.h"
#include "input/key_reader.h"
#include "input/key_text.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"
#include "shell/station_files.h"

namespace telun::lang {
namespace {

// Passes key calls on to the input layer and builds typed lines from them. A line comes from the
// installed line editor if there is one, else from a plain key loop that echoes through the prompt
// hooks. The interactive mode adds a prompt, a hint and the input history on top of the same two
// ways.
constexpr unsigned kEnter = 13, kEscape = 27, kBackspace = 8, kCtrlC = 3;
// Built-in message 156, the hint of the interactive mode.
constexpr const char* kHint = " ^C konec * ^E editor * Shift^ historie";

}  // namespace

// Shared: filled once at start-up before any interpreter thread runs, read-only after.
PromptHooks& prompt_hooks() {
  static PromptHooks h;
  return h;
}

std::optional<unsigned> read_key() { return input::next_key(); }

std::optional<unsigned> wait_key(std::chrono::milliseconds timeout) { return input::wait_key(timeout); }

std::optional<unsigned> poll_key() {
  // The input layer returns 0 for no key, which becomes nullopt here.
  const std::uint32_t key = input::poll_key();
  return key ? std::optional<unsigned>(key) : std::nullopt;
}

void keep_key(unsigned key) { input::keep_key(key); }
bool input_closed() { return input::input_closed(); }
void discard_typed_keys() { input::discard_typed_keys(); }

namespace {
// Shared: the keyboard's line editor, used only by the main interpreter thread.
LineEditor g_line_editor;
}  // namespace

void set_line_editor(LineEditor editor) { g_line_editor = std::move(editor); }

bool read_line(std::string& line) {
  line.clear();
  // Passing false keeps answers to input statements out of the history.
  if (g_line_editor) return g_line_editor(line, false);
  const auto& echo = prompt_hooks().show_input;
  for (;;) {
    const auto key = read_key();
    if (!key) return false;
    if (*key == kEnter || *key == kEscape) {
      // Esc still returns true with an empty line, so .ask takes its default and .askn stores 0.
      if (*key == kEscape) line.clear();
      if (echo) echo(line, true);
      return true;
    }
    if (*key == kBackspace) {
      if (!line.empty()) line.pop_back();
    } else if (*key == kCtrlC) {
      // Returns false as a closed window does; callers tell the two apart with input_closed. The
      // break request stays set for the statement loop to find.
      request_break();
      return false;
    } else {
      line += input::key_text(*key);
    }
    if (echo) echo(line, false);
  }
}

bool read_interactive_line(Interpreter&, std::string& line) {
  std::string prompt = os::utf8_to_internal(os::windows_path(os::current_directory())) + ">";
  if (prompt_hooks().show_hint) prompt_hooks().show_hint(os::utf8_to_internal(kHint));
  if (prompt_hooks().show_prompt) prompt_hooks().show_prompt(prompt);
  if (g_line_editor) {
    line.clear();
    return g_line_editor(line, true);
  }
  // Without an editor nothing has stored the line, so it is added to the history here; the editor
  // above does that itself when keep is true.
  if (!read_line(line)) return false;
  shell::add_history_line(shell::config().history, line);
  return true;
}

void request_break() { input::request_break(); }
bool break_requested() { return input::break_requested(); }
bool break_pending() { return input::break_pending(); }

}  // namespace telun::lang
