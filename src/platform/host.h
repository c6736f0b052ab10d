// host.h — everything the run time asks of the program that hosts it (Qt window, terminal, headless).
//
// The run time never knows which host it has. Every call here is made from the interpreter
// thread (or a background module thread) and is synchronous: a host whose objects live on
// another thread runs the call there and returns when it is done. Text crossing this
// interface is UTF-8; callers convert from the internal 8-bit set (platform/os/text.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::platform {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The canvas is the run time's own pixel buffer; a host only shows it.
struct CanvasView {
  const std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0;                       // bytes per row
  int bits_per_pixel = 8;               // 4, 8 or 24
  const std::uint32_t* palette = nullptr;  // 256 entries 0x00RRGGBB for 4 and 8 bits per pixel
  bool bottom_up = false;               // pixels holds the bottom row first (row y at height-1-y)
};

enum class CaretShape { hidden, underline, half_block, block, vertical_bar };
struct Caret {
  CaretShape shape = CaretShape::hidden;
  int x = 0, y = 0, width = 0, height = 0;  // pixels on the canvas
  bool blinking = true;
};

enum class MouseCursor { arrow, wait, ibeam, hand, cross, size_all };

enum class InputKind {
  key,          // key_code is final: characters 1..255, 256 + scan code, ... (input/key_codes.h)
  raw_key,      // a key as the host's keyboard reports it; the input layer translates it
  unicode_char, // a character outside the internal set, typed or composed
  mouse_button, // buttons and position changed
  mouse_move,
  wheel,
  timer,
  resize,       // the host's client area changed size
  close,        // the user (or the end of the key script) closed the window
  wake,         // wake_input() was called
  menu_choice,  // an item of the program menu bar was chosen: key_code is its number (from 1)
};

// One host input event. Fields not used by a kind are zero.
struct InputEvent {
  InputKind kind = InputKind::key;
  std::uint32_t key_code = 0;     // key: the key code; raw_key: the host's virtual key
  std::uint32_t code_point = 0;   // raw_key / unicode_char: the character the key produces
  unsigned modifiers = 0;         // bit 0..1 shift, bit 2 ctrl, bit 3 alt (as the modifier word)
  int x = 0, y = 0;               // mouse position in canvas pixels; resize: new size
  unsigned buttons = 0;           // bit 0 left, bit 1 right, bit 2 middle
  int wheel_delta = 0;            // + up, - down, in notches
  int timer_id = 0;
};

enum class MessageIcon { none, information, warning, error, question };
enum class MessageButtons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel, abort_retry_ignore };
// The button the user chose; ok is also the answer of a host that cannot ask.
enum class MessageAnswer { ok = 1, cancel = 2, abort = 3, retry = 4, ignore = 5, yes = 6, no = 7 };

// The private window messages of the main window, numbered by their offset from the message
// base. Each runs on the host's own thread and returns its answer (0 when the host has none).
enum class WindowMessage : int {
  caret_shape = 0,        // wparam shape, lparam added to the caret's y
  caret_position = 1,     // lparam: x << 16 | y
  mouse_cursor = 2,       // wparam: index of the cursor table (0..12)
  scroll_to_caret = 3,
  logo = 4,               // wparam on/off, lparam x (low 15 bits), y (bits 15 and up)
  free_canvas = 5,
  free_class = 6,
  palette_changed = 7,
  canvas_cells = 8,       // the canvas became columns × rows cells: wparam width, lparam height (pixels)
  canvas_pixels = 9,      // the canvas became lparam × wparam pixels
  yield = 10,             // wparam 0: wait for input (at most 100 ms); 1: let the window catch up
  fit_window = 11,        // fit the window to the rectangle lparam (x << 16 | y) wparam (w << 16 | h)
  popup_menu = 12,        // text: items separated by '\n'; lparam the point; answer: item 1.. or 0
  notice = 13,            // 1 show the loading notice, 2 remove it, 3 close the window, 4 close the print abort box
  call_function = 14,
  dde = 15,
  query = 20,             // 1 mouse buttons, 2 next key, 3 peek key, 4 modifiers, 5 keyboard layout
  tray_icon = 21,         // wparam 1 shows the notification icon (text: its tooltip), 0 removes it
  swap_canvas = 22,
  remove_tooltip = 23,
  toolbar_command = 24,   // wparam: the command, as if its button was clicked
  stop_tooltip_timer = 25,
  system_metrics = 26,    // wparam: the metric's index
  hot_key = 27,           // wparam key, lparam modifiers; answer 1 when registered
  open_secondary = 28,    // text: the title; lparam x << 16 | y, wparam w << 16 | h
  close_secondary = 29,
  reread_rect = 30,
};

// What closing the window does: a stop request (the key reader gives Esc and the run ends),
// close at once, only record the request for a program that watches for it, or Esc for a
// record form.
enum class CloseMode { stop, immediate, watch, escape };

struct MessageBox {
  std::string caption;
  std::string text;
  MessageIcon icon = MessageIcon::none;
  MessageButtons buttons = MessageButtons::ok;
  int default_button = 0;  // index of the default button, 0 = first
  bool beep = false;
};

// An item of the program menu bar: its level (0 the bar itself), text (UTF-8, "&" before a
// hot letter), tooltip, the shortcut shown beside it, a picture file (host path) and whether
// it can be chosen.
struct MenuBarItem {
  int level = 0;
  std::string text, help, shortcut, picture;
  bool enabled = true;
};

// A button of a screen's own commands shown after the toolbar's (the record form): its face,
// its tooltip (UTF-8) and the key a click sends.
struct ToolButton {
  std::string caption, tooltip;
  std::uint32_t key = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // A short name: "qt", "tty" or "headless".
  virtual std::string_view name() const = 0;

  // The display: its size in pixels and colour depth in bits (what start-up sizes itself by).
  virtual int screen_width() const = 0;
  virtual int screen_height() const = 0;
  virtual int color_depth() const { return 24; }

  // Main window.
  virtual void set_title(std::string_view utf8) = 0;
  virtual PixelRect window_rect() const = 0;
  virtual void set_window_rect(const PixelRect& rect) = 0;
  // Ask the host to close the window and end the run with this exit code.
  virtual void request_close(int exit_code) = 0;

  // The canvas changed inside `dirty`; the host repaints it from `canvas` when it likes.
  virtual void canvas_changed(const CanvasView& canvas, const PixelRect& dirty) = 0;
  virtual void set_caret(const Caret& caret) = 0;
  virtual void set_mouse_cursor(MouseCursor cursor) {}
  virtual void beep() {}

  // Input: wait at most `timeout` for the next event (nullopt on time-out). Any thread may
  // call wake_input() to end a wait early with a wake event.
  virtual std::optional<InputEvent> wait_input(std::chrono::milliseconds timeout) = 0;
  virtual void wake_input() = 0;

  // The keyboard layout the user has chosen, as a Windows layout name ("00000405" Czech);
  // "" when the host cannot tell (the layout check then never switches).
  virtual std::string keyboard_layout() const { return {}; }

  // Timers deliver timer events with their id through wait_input.
  virtual void start_timer(int id, std::chrono::milliseconds interval) = 0;
  virtual void stop_timer(int id) = 0;

  // Clipboard (text as UTF-8; RTF as its own bytes).
  virtual void set_clipboard(std::string_view text_utf8, std::string_view rtf = {}) = 0;
  virtual std::string clipboard_text() const = 0;

  // Modal message box; returns the chosen button.
  virtual MessageAnswer message_box(const MessageBox& box) = 0;

  // The private window messages (see WindowMessage); `text` carries a message's text.
  virtual std::int64_t window_message(WindowMessage message, std::int64_t wparam = 0, std::int64_t lparam = 0,
                                      std::string_view text = {}) {
    return 0;
  }
  // Runs `fn` on the host's own thread and returns when it is done.
  virtual void call_on_host_thread(const std::function<void()>& fn) { fn(); }
  // The toolbar layout 'A'..'F' (normal, touch, text mode; the same three for the editor).
  virtual void set_toolbar_layout(char layout) {}
  // The program menu bar in place of the toolbar; false when the host has none (the run time
  // then draws a bar on the character screen). Choices come back as menu_choice events.
  virtual bool show_menu_bar(const std::vector<MenuBarItem>& items) { return false; }
  virtual void hide_menu_bar() {}
  // A screen's own buttons after the toolbar's; an empty list takes them away. False when the
  // host has no toolbar (the screen's key line then stands alone).
  virtual bool show_tool_buttons(const std::vector<ToolButton>& buttons) { return false; }
  virtual void set_close_mode(CloseMode mode) {}
  // Close requests recorded while the mode is `watch` (the program reads and clears them).
  virtual int take_close_requests() { return 0; }
  // The first file dropped on the window since the last call ("" when none), host path.
  virtual std::string take_dropped_file() { return {}; }

  // Runs the host's main loop on the calling (main) thread while `interpreter` runs on a
  // thread of its own; returns the exit code the window was closed with (request_close).
  // The default starts the thread and waits for it.
  virtual int exec(const std::function<void()>& interpreter);
};

// The host of this process. Before set_host() it is a quiet one that shows nothing and whose
// input is closed (unit tests use it).
Host& host();
void set_host(std::unique_ptr<Host> new_host);

}  // namespace telun::platform
