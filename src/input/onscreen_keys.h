// onscreen_keys.h — the on-screen text keyboard and numeric keypad: their key caps and the
// keys a touched cap gives. Drawing is the screen's (through the hook).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace telun::input {

enum class OnscreenPad { keyboard, keypad };

// The rows of caps, three characters each ("SP " an empty place), for the current layout
// letter ("En " US, "Ces" Czech, "Slv" Slovak) and Shift state.
std::vector<std::string> onscreen_rows(OnscreenPad pad, bool shift);
// The key of the cap at (row, cap index): its character, or Enter, Insert, Delete and the
// cursor keys; Clr is Ctrl+Del (403, the line field's clear); 0 for an empty place or a cap
// that only changes the pad (Shift, the layout).
std::uint32_t onscreen_cap_key(OnscreenPad pad, bool shift, int row, int cap);

struct OnscreenHooks {
  // Shows the pad as a text window at the writing position (moved to stay on the screen).
  std::function<void(const std::vector<std::string>& rows, int row, int col)> show;
};
OnscreenHooks& onscreen_hooks();

// Shows a pad (mode 0: hide) unless a physical key was used already; false when not shown.
bool show_onscreen_keyboard(int row, int col, int mode);
bool show_onscreen_keypad(int row, int col, int mode);

}  // namespace telun::input
