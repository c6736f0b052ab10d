// run_close.cpp — the close request: one flag the interpreter polls, and the host's input closed.
#include "shell/run_close.h"

#include <atomic>
#include <mutex>

#include "platform/host.h"

namespace telun::shell {
namespace {

// Guards the host across a request: the run's end (and the host's destruction) waits for it.
std::mutex g_mutex;
bool g_accepting = true;  // until the run has ended
std::atomic<bool> g_requested{false};
std::atomic<int> g_exit_code{0};

}  // namespace

void request_run_close(int exit_code) {
  std::lock_guard lock(g_mutex);
  if (!g_accepting || g_requested) return;
  g_exit_code = exit_code;
  g_requested = true;
  platform::host().request_close(exit_code);
}

bool run_close_requested() { return g_requested; }
int run_close_exit_code() { return g_exit_code; }

void stop_run_close_requests() {
  std::lock_guard lock(g_mutex);
  g_accepting = false;
}

}  // namespace telun::shell
