// interactive.h — keys and typed lines for the interpreter: the interactive command mode of
// the terminal device "TI:", the simple line prompt of the input statements, the break key.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace telun::lang {

class Interpreter;
enum class Outcome;

// The next key code from the host; nullopt once the window was closed (then always).
std::optional<unsigned> read_key();
// A key within the timeout; nullopt when none came or the window closed.
std::optional<unsigned> wait_key(std::chrono::milliseconds timeout);
// A key typed already, without waiting; nullopt when none is queued or the window closed.
std::optional<unsigned> poll_key();
bool input_closed();
// Puts a key back: the next read_key or poll_key returns it first.
void keep_key(unsigned key);
// Drops the keys typed ahead (.clear $key): what the host has queued now.
void discard_typed_keys();

// Reads one line at the writing position (Enter ends it, Esc gives an empty line); false when
// the window closed before Enter. It edits through the line editor set below; without one,
// Backspace is the only edit.
bool read_line(std::string& line);

// The editor of prompt lines, set by the user interface: edits `line` at the writing position
// and returns false when the window closed; `keep` adds the line to the input history.
using LineEditor = std::function<bool(std::string& line, bool keep)>;
void set_line_editor(LineEditor editor);

// A line was asked for and no key can come any more (headless: the key script is used up;
// else the window closed): says so on standard error and ends the run.
Outcome no_more_input(Interpreter& in);

// Interactive mode: shows the prompt (current directory and `>`) and the hint, reads a line.
bool read_interactive_line(Interpreter& in, std::string& line);

// Where prompts go until the screen shows them: the prompt text, the hint line, and the
// line being typed (after each key; done once Enter or Esc ended it).
struct PromptHooks {
  std::function<void(std::string_view prompt)> show_prompt;
  std::function<void(std::string_view hint)> show_hint;
  std::function<void(std::string_view line, bool done)> show_input;
};
PromptHooks& prompt_hooks();

// The break key (Ctrl-C); the input layer sets it, the statement loop reads and clears it.
void request_break();
bool break_requested();
// Whether the break key is waiting to be read (without reading it).
bool break_pending();

}  // namespace telun::lang
