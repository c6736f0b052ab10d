// mouse_keys.h — mouse buttons, gestures and the wheel as key codes.
#pragma once

#include <cstdint>
#include <optional>

namespace telun::input {

// Event kinds (5 bits): the button in bits 0..1 (1 left, 2 right, 3 middle), the action in
// bits 2..4 (1 press, 2 release, 3 double click, 4 move to another cell with the button held).
enum MouseAction : unsigned { mouse_press = 1, mouse_release = 2, mouse_double = 3, mouse_drag = 4 };
constexpr unsigned mouse_kind(MouseAction action, unsigned button) { return (action << 2) | button; }

// The input contexts with gesture tables of their own.
enum class GestureContext { program = 0, menu = 1, form = 2, editor = 3 };
void set_gesture_context(GestureContext context);
GestureContext gesture_context();

// Marks of an event without a gesture: a double click, a move with a button held.
inline constexpr std::uint32_t kDoubleMark = 0x4000, kDragMark = 0x8000;

// Appends an event to the history (the last six kinds, newest in the low 5 bits) and gives
// its key: a gesture of the current context with the gesture flag; else a left press 423,
// release 424, drag 425, a right press 426; else the gesture flag with the button word
// shifted left by 9 and the marks, for a middle press and for double clicks and drags
// outside the left button; nothing for the other releases.
std::optional<std::uint32_t> mouse_event_key(MouseAction action, unsigned button, unsigned buttons_word);
void clear_mouse_history();
// Whether mouse events give keys at all (on at start).
void set_mouse_keys(bool on);
bool mouse_keys_on();

// What one wheel step gives.
enum class WheelMode { cursor, editor, program };
void set_wheel_mode(WheelMode mode);
WheelMode wheel_mode();
// Down (notches < 0) or up, with the modifier word.
std::uint32_t wheel_key(bool up, unsigned modifiers);

}  // namespace telun::input
