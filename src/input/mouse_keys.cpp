// mouse_keys.cpp — gesture tables and wheel codes.
#include "input/mouse_keys.h"

#include <atomic>

#include "input/key_codes.h"

namespace telun::input {
namespace {

struct Gesture {
  std::uint32_t pattern, mask;  // over the history
  std::uint32_t key;
};

constexpr std::uint32_t kOne = 0x1F, kTwo = 0x3FF;
constexpr std::uint32_t k(MouseAction a, unsigned b) { return mouse_kind(a, b); }
constexpr std::uint32_t then(std::uint32_t older, std::uint32_t newer) { return (older << 5) | newer; }

// Menus and lists: a double click chooses, the right button leaves.
constexpr Gesture kMenu[] = {{k(mouse_double, 1), kOne, kEnter}, {k(mouse_press, 2), kOne, kEscape}};
// Forms and the grid: as menus; right press while the left is held (left press, then right
// press) pages down, the reverse pages up.
constexpr Gesture kForm[] = {{k(mouse_double, 1), kOne, kEnter},
                             {then(k(mouse_press, 1), k(mouse_press, 2)), kTwo, kPgDn},
                             {then(k(mouse_press, 2), k(mouse_press, 1)), kTwo, kPgUp},
                             {k(mouse_press, 2), kOne, kEscape}};
// The editor: a double click is Enter at the click (the line input field's way).
constexpr Gesture kEditor[] = {{k(mouse_double, 1), kOne, kEnter}};

std::atomic<int> g_context{0};
std::atomic<int> g_wheel{0};
std::atomic<bool> g_mouse_keys{true};
std::uint32_t g_history = 0;  // the thread that turns host events into keys

template <std::size_t N>
std::optional<std::uint32_t> match(const Gesture (&table)[N]) {
  for (const Gesture& g : table)
    if ((g_history & g.mask) == g.pattern) return g.key | kGestureFlag;
  return std::nullopt;
}

}  // namespace

void set_gesture_context(GestureContext c) { g_context = static_cast<int>(c); }
GestureContext gesture_context() { return static_cast<GestureContext>(g_context.load()); }

void clear_mouse_history() { g_history = 0; }
void set_mouse_keys(bool on) { g_mouse_keys = on; }
bool mouse_keys_on() { return g_mouse_keys; }

std::optional<std::uint32_t> mouse_event_key(MouseAction action, unsigned button, unsigned buttons) {
  g_history = ((g_history << 5) | mouse_kind(action, button)) & 0x3FFFFFFF;
  std::optional<std::uint32_t> gesture;
  switch (gesture_context()) {
    case GestureContext::menu: gesture = match(kMenu); break;
    case GestureContext::form: gesture = match(kForm); break;
    case GestureContext::editor: gesture = match(kEditor); break;
    case GestureContext::program: break;
  }
  if (gesture) return gesture;
  if (button == 1) {
    switch (action) {
      case mouse_press: return kLeftButton;
      case mouse_release: return kLeftButton + 1;
      case mouse_drag: return kLeftButton + 2;
      case mouse_double: break;
    }
  }
  if (button == 2 && action == mouse_press) return kRightButton;
  if (action == mouse_release) return std::nullopt;
  const std::uint32_t mark = action == mouse_double ? kDoubleMark : action == mouse_drag ? kDragMark : 0;
  return kGestureFlag | ((buttons & 7) << 9) | mark;
}

void set_wheel_mode(WheelMode m) { g_wheel = static_cast<int>(m); }
WheelMode wheel_mode() { return static_cast<WheelMode>(g_wheel.load()); }

std::uint32_t wheel_key(bool up, unsigned modifiers) {
  const std::uint32_t step = up ? 1 : 0;
  if (modifiers & kCtrlBit) return kWheelCtrlDown + step;
  if (modifiers & kAltBit) return kWheelCtrlDown + 2 + step;
  if (modifiers & kShiftBits) return kWheelCtrlDown + 4 + step;
  switch (wheel_mode()) {
    case WheelMode::editor: return up ? 256 : 257;
    case WheelMode::program: return up ? 258 : 259;
    case WheelMode::cursor: break;
  }
  return up ? kUp : kDown;
}

}  // namespace telun::input
