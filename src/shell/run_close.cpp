// run_close.cpp — the close request: one flag the interpreter polls, and the host's input closed.
#include "shell/run_close.h"

#include <atomic>

#include "platform/host.h"

namespace telun::shell {
namespace {

std::atomic<bool> g_claimed{false};    // the first request wins
std::atomic<bool> g_requested{false};  // set once the exit code is in place
std::atomic<int> g_exit_code{0};

}  // namespace

void request_run_close(int exit_code) {
  if (g_claimed.exchange(true)) return;
  g_exit_code = exit_code;
  g_requested = true;
  platform::host().request_close(exit_code);
}

bool run_close_requested() { return g_requested; }
int run_close_exit_code() { return g_exit_code; }

}  // namespace telun::shell
