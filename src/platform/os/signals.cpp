// signals.cpp — termination signals through a self-pipe to a watcher thread; emergency
// clean-ups run from the crash and second-termination handlers.
#include "platform/os/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

namespace telun::os {
namespace {

constexpr int kMaxCleanups = 8;
// Lock-free slots, so that a signal handler may read them.
std::atomic<EmergencyCleanup> g_cleanups[kMaxCleanups];
static_assert(std::atomic<EmergencyCleanup>::is_always_lock_free);

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// What handled each crash signal before us (a sanitizer's report, or the default action).
struct sigaction g_previous[NSIG];

std::mutex g_mutex;  // guards signal_callback() and the one-time set-ups
// Never destroyed: the watcher thread may still look at it while the process exits.
std::function<void(int)>& signal_callback() {
  static auto* f = new std::function<void(int)>;
  return *f;
}
bool g_watching = false, g_crash_handlers = false;
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_termination_seen{false};  // read by the handler on any thread

// Each clean-up runs once, however many signals arrive.
void run_cleanups() {
  for (int i = kMaxCleanups - 1; i >= 0; --i)
    if (const EmergencyCleanup f = g_cleanups[i].exchange(nullptr)) f();
}

// Runs the clean-ups, then gives the signal back to the handler that was there before ours:
// a raised signal stays pending until this handler returns, and a fault repeats on return.
void on_crash(int signal_number) {
  const int saved_errno = errno;
  run_cleanups();
  ::sigaction(signal_number, &g_previous[signal_number], nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

void on_termination(int signal_number) {
  const int saved_errno = errno;
  if (g_termination_seen.exchange(true)) {
    // The orderly end did not come: clean up and take the default action (the process ends).
    run_cleanups();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &dfl, nullptr);
    ::raise(signal_number);
  } else {
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void watch_pipe() {
  for (;;) {
    unsigned char byte;
    const ssize_t n = ::read(g_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::function<void(int)> on_signal;
    {
      std::lock_guard lock(g_mutex);
      on_signal = signal_callback();
    }
    if (on_signal) on_signal(byte);
  }
}

void install(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, previous);
}

}  // namespace

void watch_termination_signals(std::function<void(int signal_number)> on_signal) {
  std::lock_guard lock(g_mutex);
  signal_callback() = std::move(on_signal);
  if (g_watching || ::pipe2(g_pipe, O_CLOEXEC) != 0) return;
  g_watching = true;
  std::thread(watch_pipe).detach();
  install(SIGTERM, on_termination, nullptr);
  install(SIGHUP, on_termination, nullptr);
}

bool add_emergency_cleanup(EmergencyCleanup cleanup) {
  {
    std::lock_guard lock(g_mutex);
    if (!g_crash_handlers) {
      g_crash_handlers = true;
      for (int s : kCrashSignals) install(s, on_crash, &g_previous[s]);
    }
  }
  for (auto& slot : g_cleanups) {
    EmergencyCleanup empty = nullptr;
    if (slot.compare_exchange_strong(empty, cleanup)) return true;
  }
  return false;
}

void remove_emergency_cleanup(EmergencyCleanup cleanup) {
  for (auto& slot : g_cleanups) {
    EmergencyCleanup expected = cleanup;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

}  // namespace telun::os
