// key_reader.h — the one key reader: host input into the key ring, keyboard files, macros,
// composition and the global keys, for every waiting loop of the run time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace telun::input {

// Where the reader is called from; some global keys are passed on in the tools.
enum class ReaderContext { program, editor, record_form, grid, full_screen };
void set_reader_context(ReaderContext context);
ReaderContext reader_context();

struct ReaderHooks {
  // Before each wait: end batched drawing and show the caret.
  std::function<void()> before_wait;
  // The program's pass-through keys: returned as they are, without the global actions.
  std::function<bool(std::uint32_t key)> pass_through;
  // Global key actions by key code; true when the action took the key. A key without an
  // action reaches the program.
  std::map<std::uint32_t, std::function<bool()>> global_keys;
  // Ctrl+F2: shows the letter of the keyboard variant at the cursor.
  std::function<void(char letter)> show_keyboard_letter;
  // The layout check: the host's keyboard layout name ("" when unknown), and the switch
  // of the character tables to a variant (0x415, 0x40C, 0x419 or 0 for none).
  std::function<std::string()> layout_name;
  std::function<void(int variant)> set_layout_variant;
  // The host's client area changed size: the screen keeps it for the geometry values.
  std::function<void(int width, int height)> client_area;
  // An item of the host's program menu bar was chosen (its number, from 1).
  std::function<void(int item)> menu_choice;
};
ReaderHooks& reader_hooks();

// A program-set time-out: a wait for a key through get_key longer than `units` × 1024 ms
// returns `code`. 0 units: none.
void set_key_timeout(int units, std::uint32_t code);
void set_layout_check(bool on);

// Moves what the host has delivered into the ring (keys translated; Ctrl+C as the break).
void pump_host_input();

// The next key with the global keys and compositions applied, waiting until the deadline
// (none: as long as it takes); nullopt once the window closed or at the deadline.
std::optional<std::uint32_t> next_key(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
// get_key: the blocking reader of every waiting loop; Esc once the window closed, 0 when a
// time-out ended the wait (the program's time-out code when it set one).
std::uint32_t get_key();
// wait_key: any key, without the global actions (pauses); nullopt at the time-out or close.
std::optional<std::uint32_t> wait_key(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
// poll_key: a key already typed (replay, typed text, ring), 0 when none; never waits.
std::uint32_t poll_key();
// take_key_bios: the next queued key in PC BIOS form (a character as itself with the flag
// bits of the code's high half, another key as scan code × 256 + 0xE0), 0 when none;
// peek_key: the next key code without taking it. A pending Ctrl+C makes both return 3; the
// peek also empties the queue.
std::uint32_t take_key_bios();
std::uint32_t peek_key();

// Puts a key back: the next read returns it first.
void keep_key(std::uint32_t key);
// Drops everything typed ahead: the ring, the replay buffer and what the host holds.
void discard_typed_keys();
bool input_closed();

}  // namespace telun::input
