// host_input.h — pieces every host uses to produce input events: typed characters and timers.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

#include "platform/host.h"

namespace telun::platform {

// A key event for a key code.
InputEvent key_event(std::uint32_t code);
// The event of a typed character: its internal byte as a key, or a Unicode character event
// for one the internal set lacks.
InputEvent character_event(char32_t code_point);

// Interval timers delivered as timer events.
class HostTimers {
 public:
  using clock = std::chrono::steady_clock;
  void start(int id, std::chrono::milliseconds interval);
  void stop(int id);
  // The event of a timer that is due at `now` (re-armed for its next interval); otherwise
  // nullopt, with `wake_at` lowered to the time the next timer is due.
  std::optional<InputEvent> due(clock::time_point now, clock::time_point& wake_at);

 private:
  std::mutex mutex_;
  std::map<int, std::pair<std::chrono::milliseconds, clock::time_point>> timers_;
};

}  // namespace telun::platform
