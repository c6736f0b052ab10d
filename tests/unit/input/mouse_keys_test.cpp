// Mouse events and wheel steps as key codes.
#include <gtest/gtest.h>

#include "input/key_codes.h"
#include "input/mouse_keys.h"

using namespace telun::input;

// Turns mouse events and wheel steps into key codes and compares them with tables. Buttons depend
// on the gesture context and on the events before them, the wheel on its mode and the modifiers.
// Context and mode are global, so each test sets them for every case and ends on program or cursor
// for whatever runs next.
TEST(MouseKeys, EventsAndGestures) {
  struct Event {
    MouseAction action;
    // button is the number of the button that changed, buttons the mask of those held after the
    // event: the middle one is button 3 with mask 4, and right pressed while left is held is 2
    // with mask 3.
    unsigned button, buttons;
  };
  struct Case {
    const char* what;
    GestureContext context;
    std::vector<Event> events;
    // One entry for each event; nullopt means the event gives no key, as when the right button is
    // released.
    std::vector<std::optional<std::uint32_t>> keys;
  } cases[] = {
      {"program clicks", GestureContext::program,
       {{mouse_press, 1, 1}, {mouse_drag, 1, 1}, {mouse_release, 1, 0}, {mouse_press, 2, 2}, {mouse_release, 2, 0}},
       {423, 425, 424, 426, std::nullopt}},
      {"middle press and a right double click", GestureContext::program,
       {{mouse_press, 3, 4}, {mouse_double, 2, 2}},
       {kGestureFlag | (4 << 9), kGestureFlag | (2 << 9) | kDoubleMark}},
      {"menu", GestureContext::menu, {{mouse_double, 1, 1}, {mouse_press, 2, 2}},
       {kGestureFlag | kEnter, kGestureFlag | kEscape}},
      {"form: left then right pages down", GestureContext::form, {{mouse_press, 1, 1}, {mouse_press, 2, 3}},
       {423, kGestureFlag | kPgDn}},
      {"form: right then left pages up", GestureContext::form, {{mouse_press, 2, 2}, {mouse_press, 1, 3}},
       {kGestureFlag | kEscape, kGestureFlag | kPgUp}},
  };
  for (const auto& c : cases) {
    set_gesture_context(c.context);
    // A left press left over from the case before would turn a right press in a form into page
    // down.
    clear_mouse_history();
    std::vector<std::optional<std::uint32_t>> got;
    for (const Event& e : c.events) got.push_back(mouse_event_key(e.action, e.button, e.buttons));
    EXPECT_EQ(got, c.keys) << c.what;
  }
  set_gesture_context(GestureContext::program);
}

TEST(MouseKeys, Wheel) {
  struct Case {
    WheelMode mode;
    bool up;
    // Without modifiers the mode chooses the key; the rows with modifiers expect 750 to 755, even
    // for down and odd for up.
    unsigned modifiers;
    std::uint32_t key;
  } cases[] = {
      {WheelMode::cursor, false, 0, kDown}, {WheelMode::cursor, true, 0, kUp},   {WheelMode::editor, false, 0, 257},
      {WheelMode::editor, true, 0, 256},    {WheelMode::program, false, 0, 259}, {WheelMode::program, true, 0, 258},
      {WheelMode::cursor, false, 4, 750},   {WheelMode::editor, true, 4, 751},   {WheelMode::cursor, false, 8, 752},
      {WheelMode::cursor, true, 8, 753},    {WheelMode::program, false, 1, 754}, {WheelMode::cursor, true, 2, 755},
  };
  for (const auto& c : cases) {
    set_wheel_mode(c.mode);
    EXPECT_EQ(wheel_key(c.up, c.modifiers), c.key) << static_cast<int>(c.mode) << " " << c.up << " " << c.modifiers;
  }
  set_wheel_mode(WheelMode::cursor);
}
