// key_reader.cpp — reading keys: sources in order, macros, global keys, compositions.
#include "input/key_reader.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <utility>

#include "input/composition.h"
#include "input/key_codes.h"
#include "input/key_queue.h"
#include "input/key_translation.h"
#include "input/keyboard_file.h"
#include "input/keyboard_macros.h"
#include "input/mouse_keys.h"
#include "platform/host.h"
#include "platform/os/text.h"

namespace telun::input {
namespace {

using clock = std::chrono::steady_clock;

// Turns host events into key codes and hands them to the waiting loops. handle_event puts keys
// into the ring or the replay buffer, ready_key takes them out in a fixed order, raw_wait blocks
// around it, and next_key adds macros, recording, global keys and composition. Keys already there
// are delivered before a break, and a break before the close is reported. Apart from the two
// atomics this state has no lock, so the readers belong on one thread. Once g_closed is set it
// stays set.
std::atomic<bool> g_closed{false};
std::atomic<int> g_context{0};
// One slot only: a second keep_key before the next read replaces the first key.
std::optional<std::uint32_t> g_kept;
Composer g_composer;
int g_timeout_units = 0;
std::uint32_t g_timeout_code = 0;
bool g_layout_check = false;
int g_layout_variant = 0;

// Mouse state of the event pump.
struct MouseTrack {
  unsigned buttons = 0;
  clock::time_point last_press{};
  unsigned last_button = 0;
  // The press position serves the double-click test; the drag position is where the last drag key
  // was reported.
  int press_x = 0, press_y = 0, drag_x = 0, drag_y = 0;
};
MouseTrack g_mouse;
constexpr auto kDoubleClick = std::chrono::milliseconds(400);
constexpr int kDragPixels = 8;

// The callers track position and buttons even with mouse keys off; only the key is held back here.
// Going through key_down, it queues in order with typed keys.
void mouse_key(MouseAction action, unsigned button) {
  if (!mouse_keys_on()) return;
  if (const auto key = mouse_event_key(action, button, g_mouse.buttons)) key_down(*key);
}

void mouse_buttons_changed(const platform::InputEvent& ev) {
  set_mouse_position(ev.x, ev.y);
  const unsigned before = g_mouse.buttons;
  // Stored before the loop, because mouse_key passes the state after the change to
  // mouse_event_key.
  g_mouse.buttons = ev.buttons & 7;
  set_mouse_buttons(g_mouse.buttons);
  for (unsigned bit = 0; bit < 3; ++bit) {
    const unsigned mask = 1u << bit, button = bit + 1;
    if ((before & mask) == (g_mouse.buttons & mask)) continue;
    if (!(g_mouse.buttons & mask)) {
      mouse_key(mouse_release, button);
      continue;
    }
    const auto now = clock::now();
    const bool twice = g_mouse.last_button == button && now - g_mouse.last_press < kDoubleClick &&
                       std::abs(ev.x - g_mouse.press_x) <= 4 && std::abs(ev.y - g_mouse.press_y) <= 4;
    // A double click forgets its time, so a third quick press starts afresh: presses at 0, 300 and
    // 600 ms give press, double, press.
    g_mouse.last_press = twice ? clock::time_point{} : now;
    g_mouse.last_button = button;
    g_mouse.press_x = g_mouse.drag_x = ev.x;
    g_mouse.press_y = g_mouse.drag_y = ev.y;
    mouse_key(twice ? mouse_double : mouse_press, button);
  }
}

void mouse_moved(const platform::InputEvent& ev) {
  set_mouse_position(ev.x, ev.y);
  if (!(g_mouse.buttons & kLeftBit)) return;
  // Either axis is enough, measured from the last report: pressed at x = 100, 107 gives nothing,
  // 108 gives a drag key and becomes the new anchor.
  if (std::abs(ev.x - g_mouse.drag_x) < kDragPixels && std::abs(ev.y - g_mouse.drag_y) < kDragPixels) return;
  g_mouse.drag_x = ev.x;
  g_mouse.drag_y = ev.y;
  mouse_key(mouse_drag, 1);
}

void handle_event(const platform::InputEvent& ev) {
  using platform::InputKind;
  switch (ev.kind) {
    case InputKind::key:
      key_down(ev.key_code);
      break;
    case InputKind::raw_key:
      // Stored even when the key yields no code, so that a bare Shift or Ctrl still updates the
      // word.
      set_modifier_state(ev.modifiers);
      if (const auto code = translate_raw_key(ev.key_code, ev.code_point, ev.modifiers)) key_down(*code);
      break;
    case InputKind::unicode_char:
      key_down(os::unicode_in_internal_set(ev.code_point) ? os::unicode_to_internal(ev.code_point)
                                                          : kUnicodeFlag | (ev.code_point & 0xFFFF));
      break;
    case InputKind::mouse_button:
      mouse_buttons_changed(ev);
      break;
    case InputKind::mouse_move:
      mouse_moved(ev);
      break;
    case InputKind::wheel:
      // One key per wheel step, whatever the sign: a delta of -3 replays three keys. They are read
      // ahead of keys waiting in the ring.
      for (int n = ev.wheel_delta; n != 0; n += n > 0 ? -1 : 1) replay_keys({wheel_key(n > 0, ev.modifiers)});
      break;
    case InputKind::close:
      g_closed = true;
      break;
    case InputKind::resize:
      if (reader_hooks().client_area) reader_hooks().client_area(ev.x, ev.y);
      break;
    case InputKind::menu_choice:
      if (reader_hooks().menu_choice) reader_hooks().menu_choice(static_cast<int>(ev.key_code));
      break;
    default:
      break;
  }
}

// The layout check: after keys were typed, a changed layout switches the keyboard file and
// the character tables.
void check_layout() {
  // The order matters: take_typed_flag clears the flag, so it is asked only while the check is on.
  // Keys typed before switching it on still trigger the first check.
  if (!g_layout_check || !take_typed_flag() || !reader_hooks().layout_name) return;
  int variant = g_layout_variant;
  if (apply_keyboard_layout(reader_hooks().layout_name(), variant) && variant != g_layout_variant) {
    g_layout_variant = variant;
    if (reader_hooks().set_layout_variant) reader_hooks().set_layout_variant(variant);
  }
}

// The active keyboard file's settings of the composer.
void configure_composer() {
  const KeyboardFile* file = keyboards().active_file();
  const auto five = file ? file->text_of('5') : std::nullopt;
  // True only when the file turns the 5 key into the single letter ř; without an active file it is
  // false.
  g_composer.set_r_exchanged(five && five->size() == 1 && os::internal_to_unicode(static_cast<unsigned char>((*five)[0])) == U'ř');
  g_composer.set_cyrillic(g_layout_variant == 0x419);
}

// A key already there: kept, replayed, typed text, the ring (through the keyboard file).
std::optional<std::uint32_t> ready_key() {
  const ReaderWantsKey wanting;
  // A kept key returns before the host is pumped, so nothing that arrives later can overtake it.
  if (const auto kept = std::exchange(g_kept, std::nullopt)) return kept;
  pump_host_input();
  if (const auto k = take_replayed()) return k;
  if (const auto k = take_typed()) return k;
  // Must come before the ring is read, so that the key taken next is looked up in the keyboard
  // file of the new layout.
  check_layout();
  const auto k = key_ring().take();
  if (!k) return std::nullopt;
  if (const KeyboardFile* file = keyboards().active_file())
    if (const auto text = file->text_of(*k)) {
      // The text may hold several keys: the first is returned now, the rest wait in the typed-text
      // buffer for later calls.
      type_text(*text);
      return take_typed();
    }
  return k;
}

// Waits for a key from any source, without the global actions; Ctrl+C typed meanwhile is
// reported as 3.
std::optional<std::uint32_t> raw_wait(std::optional<clock::time_point> deadline) {
  // Held over the blocking wait as well; the one inside ready_key ends with each pass, and a
  // scripted host would then hand over nothing while wait_input sleeps.
  const ReaderWantsKey wanting;
  for (;;) {
    // Asked before the deadline, so a key already there is returned even when the time is up.
    if (const auto k = ready_key()) return k;
    if (take_break_for_reader()) return kCtrlC;
    if (g_closed) return std::nullopt;
    // The cap makes the loop look again twice a second, which finds keys and breaks that other
    // threads supplied without a host event.
    auto wait = std::chrono::milliseconds(500);
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - clock::now());
      if (left.count() <= 0) return std::nullopt;
      wait = std::min(wait, left);
    }
    if (const auto ev = platform::host().wait_input(wait)) handle_event(*ev);
  }
}

// The delay a playing macro keeps before each key.
void macro_delay() {
  const int tenths = macro_player().delay_tenths();
  if (tenths > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100 * tenths));
}

// The break raised by a key the reader read: the reader has seen it already.
void break_from_reader() {
  // The request leaves the flag up for the statement loop; taking it back for the reader keeps the
  // next raw_wait from reporting the same Ctrl+C again.
  request_break();
  take_break_for_reader();
}

// Ctrl+E and the global keys of the table; true when the key was taken.
bool global_action(std::uint32_t key, std::uint32_t& result) {
  // Returning false sends `result` on to the program, returning true makes next_key read another
  // key. Keys handled in the switch return there, so table entries for them are not consulted.
  const ReaderContext context = reader_context();
  switch (key) {
    case kCtrlC:
      // A 3 played by a macro did not pass key_down, so the break has to be raised here.
      if (context != ReaderContext::record_form) break_from_reader();
      result = key;
      return false;
    case kCtrlE:
      if (context == ReaderContext::editor) return false;
      // The editor gets Ctrl+E as it is and a running program gets it as Ctrl+C; in the other
      // contexts it is swallowed.
      if (context != ReaderContext::program) return true;
      break_from_reader();
      result = kCtrlC;
      return false;
    case kBackspace:
    case kDel:
      // With no composition under way these are ordinary keys and reach the caller.
      if (!g_composer.pending()) return false;
      g_composer.cancel();
      return true;
    case kGrave:
      g_composer.grave();
      return true;
    case kCtrlF2: {
      const char letter = keyboards().cycle();
      configure_composer();
      if (reader_hooks().show_keyboard_letter) reader_hooks().show_keyboard_letter(letter);
      return true;
    }
    default:
      break;
  }
  const auto& table = reader_hooks().global_keys;
  const auto it = table.find(key);
  // An entry holding an empty function counts as no action; calling it would throw.
  return it != table.end() && it->second && it->second();
}

}  // namespace

void set_reader_context(ReaderContext c) { g_context = static_cast<int>(c); }
ReaderContext reader_context() { return static_cast<ReaderContext>(g_context.load()); }

ReaderHooks& reader_hooks() {
  static ReaderHooks h;
  return h;
}

void set_key_timeout(int units, std::uint32_t code) {
  g_timeout_units = units < 0 ? 0 : units;
  g_timeout_code = code;
}

void set_layout_check(bool on) { g_layout_check = on; }

void pump_host_input() {
  // Stops at the close event, leaving whatever the host still holds unread.
  while (!g_closed) {
    const auto ev = platform::host().wait_input(std::chrono::milliseconds(0));
    if (!ev) return;
    handle_event(*ev);
  }
}

std::optional<std::uint32_t> next_key(std::optional<clock::time_point> deadline) {
  // Done on each call, so a layout or keyboard file changed since the last one takes effect before
  // the composer is used.
  configure_composer();
  for (;;) {
    if (reader_hooks().before_wait) reader_hooks().before_wait();
    std::optional<std::uint32_t> key;
    MacroPlayer& player = macro_player();
    while (!key && player.playing()) {
      const MacroPlayer::Item item = player.next();
      if (item.kind == MacroPlayer::Item::key) {
        macro_delay();
        key = item.code;
      } else if (item.kind == MacroPlayer::Item::wait_for_key) {
        // The user's key; Ctrl+C stops the macro instead.
        std::optional<std::uint32_t> typed;
        // Other keys typed during the wait are thrown away. The awaited key is used up too: the
        // loop goes on to the next macro item. The caller's deadline does not apply here.
        while ((typed = raw_wait(std::nullopt)) && *typed != item.code && *typed != kCtrlC) {
        }
        if (!typed) return std::nullopt;
        if (*typed == kCtrlC) {
          player.stop();
          return kCtrlC;
        }
      }
    }
    if (!key) {
      auto until = deadline;
      // Used only when the caller gave no deadline; 2 units wait 2048 ms. It is computed on each
      // pass, so a key used up by a global action starts the time again, while a caller's deadline
      // stays fixed.
      if (!until && g_timeout_units > 0) until = clock::now() + std::chrono::milliseconds(1024 * g_timeout_units);
      key = raw_wait(until);
      if (!key) {
        if (!deadline && !g_closed && g_timeout_units > 0) return g_timeout_code;
        return std::nullopt;
      }
    }
    if (*key == kComposeKey) {
      g_composer.start_compose();
      continue;
    }
    MacroRecorder& recorder = macro_recorder();
    if (recorder.recording()) {
      // Ctrl+A ends the recording without becoming part of it, and the caller sees Enter.
      if (*key == kCtrlA) {
        recorder.stop(true);
        return kEnter;
      }
      // Recorded before the global actions and the composer, so playback sends the same raw keys
      // through both again.
      recorder.record(*key);
    }
    if (reader_hooks().pass_through && reader_hooks().pass_through(*key)) return key;
    std::uint32_t result = *key;
    if (global_action(*key, result)) continue;
    if (result == kCtrlC) return result;
    // No result means the composer holds the key as part of a composition, so reading goes on.
    if (const auto composed = g_composer.apply(result)) return composed;
  }
}

std::uint32_t get_key() {
  const auto key = next_key();
  if (key) return *key;
  // After the close each further call gives Esc again, which lets nested loops leave one after
  // another.
  return g_closed ? kEscape : 0;
}

std::optional<std::uint32_t> wait_key(std::optional<std::chrono::milliseconds> timeout) {
  std::optional<clock::time_point> deadline;
  // Fixed once, so skipped compose keys do not lengthen the wait.
  if (timeout) deadline = clock::now() + *timeout;
  for (;;) {
    const auto key = raw_wait(deadline);
    if (!key || *key != kComposeKey) return key;
  }
}

std::uint32_t poll_key() {
  for (;;) {
    // Macros are not played here, and a typed Ctrl+C does not show up, since it is a break request
    // and not a queued key.
    const auto key = ready_key();
    if (!key) return 0;
    if (*key != kComposeKey) return *key;
    g_composer.start_compose();
  }
}

std::uint32_t take_key_bios() {
  const ReaderWantsKey wanting;
  pump_host_input();
  if (break_pending()) return kCtrlC;
  // Reads the ring alone: kept, replayed and typed-text keys are passed over, and no keyboard file
  // is applied.
  const auto key = key_ring().take();
  if (!key) return 0;
  const std::uint32_t code = code_of(*key);
  if (code < 256) return code | (*key & 0xFFFF0000);
  // F1 is 315: 315 - 256 = 59, giving 59 × 256 + 224 = 15328.
  return ((code - 256) << 8) | 0xE0;
}

std::uint32_t peek_key() {
  const ReaderWantsKey wanting;
  pump_host_input();
  if (break_pending()) {
    // The break itself stays pending, so further peeks return 3 until it is read and cleared.
    key_ring().clear();
    return kCtrlC;
  }
  return key_ring().peek().value_or(0);
}

void keep_key(std::uint32_t key) { g_kept = key; }

void discard_typed_keys() {
  g_kept.reset();
  // Has to precede the clearing: it moves the host's keys into the ring and replay buffer, where
  // the next two lines remove them.
  pump_host_input();  // what the host holds now; a script typist types nothing more for this
  key_ring().clear();
  clear_replay();
}

bool input_closed() { return g_closed; }

}  // namespace telun::input
