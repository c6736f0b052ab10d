// tty_terminal.cpp — termios raw mode with an async-signal-safe restore, and SIGWINCH.
#include "platform/tty/tty_terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/os/signals.h"

namespace telun::platform {
namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[2J";  // alternate screen, caret hidden, cleared
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";  // attributes reset, caret shown, normal screen

// Shared with the signal handlers, which may run on any thread: lock-free atomics, and the saved
// modes written before g_taken says they are there.
termios g_saved{};
std::atomic<bool> g_taken{false};
std::atomic<bool> g_resized{false};
std::atomic<int> g_wake_fd{-1};
struct sigaction g_previous_winch {};

void write_all(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n, size -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: write and tcsetattr only.
void restore_now() {
  if (!g_taken.exchange(false)) return;
  write_all(kLeave, sizeof kLeave - 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

void on_winch(int) {
  const int saved_errno = errno;
  g_resized = true;
  if (const int fd = g_wake_fd; fd >= 0) {
    const char c = 2;
    [[maybe_unused]] const ssize_t n = ::write(fd, &c, 1);
  }
  errno = saved_errno;
}

}  // namespace

bool take_terminal() {
  if (g_taken || ::tcgetattr(STDIN_FILENO, &g_saved) != 0) return g_taken;
  termios raw = g_saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  g_taken = true;
  os::add_emergency_cleanup(restore_now);
  write_all(kEnter, sizeof kEnter - 1);
  return true;
}

void give_terminal_back() {
  os::remove_emergency_cleanup(restore_now);
  restore_now();
}

void watch_resizes(int wake_fd) {
  g_wake_fd = wake_fd;
  g_resized = false;
  struct sigaction action {};
  action.sa_handler = on_winch;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, &g_previous_winch);
}

void unwatch_resizes() {
  ::sigaction(SIGWINCH, &g_previous_winch, nullptr);
  g_wake_fd = -1;
}

bool resized() { return g_resized.exchange(false); }

void terminal_size(int& columns, int& rows) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    columns = 80;
    rows = 25;
  }
}

}  // namespace telun::platform
