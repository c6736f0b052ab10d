// tty_terminal.h — the terminal taken over (raw input, alternate screen, caret hidden) and given
// back on every way out: the normal end, a termination signal, a crash.
#pragma once

namespace telun::platform {

// Takes the terminal of standard input and output over; false when it is not a terminal.
// While taken, a crash signal or a second termination signal gives it back before the
// process ends (platform/os/signals.h).
bool take_terminal();
// Gives the terminal back as it was: modes, attributes, caret, the normal screen.
void give_terminal_back();

// Reports resizes of the terminal (SIGWINCH): `resized()` is true once after each, and a byte
// is written to `wake_fd` so that a poll on it returns. Ends with unwatch_resizes().
void watch_resizes(int wake_fd);
void unwatch_resizes();
bool resized();

// The terminal's size in cells (80 × 25 when it cannot be asked).
void terminal_size(int& columns, int& rows);

}  // namespace telun::platform
