// clock.h — wall-clock and monotonic time.
#pragma once

#include <cstdint>
#include <ctime>

namespace telun::os {

// Milliseconds since 1970-01-01 UTC.
std::int64_t wall_clock_ms();
// Milliseconds of a steady clock (never goes back).
std::int64_t monotonic_ms();
// Local broken-down time of a wall-clock second.
std::tm local_time(std::time_t seconds);
// Sleeps the calling thread.
void sleep_ms(int milliseconds);

}  // namespace telun::os
