// clock.cpp — time from the C library and std::chrono.
#include "platform/os/clock.h"

#include <chrono>
#include <thread>

namespace telun::os {

// Reads the system and steady clocks as whole milliseconds, fills local time through the reentrant
// C call, and sleeps; steady values have an unspecified starting point, so only their differences
// mean anything.
std::int64_t wall_clock_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm local_time(std::time_t seconds) {
  std::tm out{};
  ::localtime_r(&seconds, &out);
  return out;
}

void sleep_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace telun::os
