// interactive.cpp — key reading, the line prompt and the interactive command mode.
#include "lang/vm/interactive.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/host.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"
#include "shell/station_files.h"

namespace telun::lang {
namespace {

std::atomic<bool> g_closed{false};
std::atomic<bool> g_break{false};

constexpr unsigned kEnter = 13, kEscape = 27, kBackspace = 8, kCtrlC = 3;
// Built-in message 156, the hint of the interactive mode.
constexpr const char* kHint = " ^C konec * ^E editor * Shift^ historie";

}  // namespace

PromptHooks& prompt_hooks() {
  static PromptHooks h;
  return h;
}

namespace {

// The key of one input event; nullopt for events that are not keys (a close is noted).
std::optional<unsigned> key_of(const platform::InputEvent& ev) {
  switch (ev.kind) {
    case platform::InputKind::key:
      return ev.key_code;
    case platform::InputKind::unicode_char:
      return os::unicode_to_internal(ev.code_point);
    case platform::InputKind::close:
      g_closed = true;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// A key that a wait took out of the input and left for the program.
std::optional<unsigned> g_kept_key;

// The next key, waiting until the deadline (none: as long as it takes); nullopt at the
// deadline or once the window closed. A kept key comes first.
std::optional<unsigned> next_key(std::optional<std::chrono::steady_clock::time_point> deadline) {
  using namespace std::chrono;
  if (const auto kept = std::exchange(g_kept_key, std::nullopt)) return kept;
  while (!g_closed) {
    milliseconds wait(500);
    if (deadline) wait = std::max(milliseconds(0), duration_cast<milliseconds>(*deadline - steady_clock::now()));
    auto ev = platform::host().wait_input(wait);
    if (!ev) {
      if (deadline) return std::nullopt;
      continue;
    }
    if (const auto key = key_of(*ev)) return key;
  }
  return std::nullopt;
}

}  // namespace

void keep_key(unsigned key) { g_kept_key = key; }

std::optional<unsigned> read_key() { return next_key(std::nullopt); }

std::optional<unsigned> wait_key(std::chrono::milliseconds timeout) {
  return next_key(std::chrono::steady_clock::now() + timeout);
}

std::optional<unsigned> poll_key() { return next_key(std::chrono::steady_clock::now()); }

bool input_closed() { return g_closed; }

void discard_typed_keys() {
  g_kept_key.reset();
  while (!g_closed) {
    auto ev = platform::host().wait_input(std::chrono::milliseconds(0));
    if (!ev) return;
    if (ev->kind == platform::InputKind::close) g_closed = true;
  }
}

namespace {
LineEditor g_line_editor;
}  // namespace

void set_line_editor(LineEditor editor) { g_line_editor = std::move(editor); }

bool read_line(std::string& line) {
  line.clear();
  if (g_line_editor) return g_line_editor(line, false);
  const auto& echo = prompt_hooks().show_input;
  for (;;) {
    const auto key = read_key();
    if (!key) return false;
    if (*key == kEnter || *key == kEscape) {
      if (*key == kEscape) line.clear();
      if (echo) echo(line, true);
      return true;
    }
    if (*key == kBackspace) {
      if (!line.empty()) line.pop_back();
    } else if (*key == kCtrlC) {
      request_break();
      return false;
    } else if (*key >= 32 && *key < 256) {
      line += static_cast<char>(*key);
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
  if (!read_line(line)) return false;
  shell::add_history_line(shell::config().history, line);
  return true;
}

void request_break() { g_break = true; }
bool break_requested() { return g_break.exchange(false); }
bool break_pending() { return g_break; }

}  // namespace telun::lang
