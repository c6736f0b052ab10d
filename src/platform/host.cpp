// host.cpp — the process-wide host, a quiet headless one until start-up sets another.
#include "platform/host.h"

#include <mutex>
#include <thread>

#include "platform/headless/headless_host.h"

namespace telun::platform {
namespace {

std::mutex g_mutex;
std::unique_ptr<Host> g_host;

}  // namespace

int Host::exec(const std::function<void()>& interpreter) {
  std::thread thread(interpreter);
  thread.join();
  return 0;
}

Host& host() {
  std::lock_guard lock(g_mutex);
  if (!g_host) g_host = std::make_unique<HeadlessHost>(HeadlessOptions{});
  return *g_host;
}

void set_host(std::unique_ptr<Host> new_host) {
  std::lock_guard lock(g_mutex);
  g_host = std::move(new_host);
}

}  // namespace telun::platform
