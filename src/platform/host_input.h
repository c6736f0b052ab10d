// host_input.h — pieces every host uses to produce input events: typed characters and timers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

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

// The input of a host: events queued by whoever reads the keyboard, a wake flag, the closed
// window, and the timers, waited for by the interpreter.
class InputQueue {
 public:
  void push(const InputEvent& event);
  void push(const std::vector<InputEvent>& events);
  void wake();
  // The window is closed: once the queued input is read, every wait returns a close event.
  void close();
  bool closed() const;
  bool has_input() const;
  HostTimers& timers() { return timers_; }

  // The next event: a wake, queued input, the close, a due timer; nullopt at the time-out.
  // `idle` runs (without the queue's lock) before each sleep, for a host that paints then.
  std::optional<InputEvent> wait(std::chrono::milliseconds timeout, const std::function<void()>& idle = {});

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<InputEvent> events_;
  bool woken_ = false;
  bool closed_ = false;
  HostTimers timers_;
};

}  // namespace telun::platform
