// host_input.cpp — typed characters and interval timers as input events.
#include "platform/host_input.h"

#include "platform/os/text.h"

namespace telun::platform {

// Builds key and character events and hands them, with wake, close and timer events, to a thread
// waiting for input. Producers change the queue under its mutex and notify once it is released; a
// wait rechecks that state after each sleep. Timers have no thread of their own: a wait polls them
// through due while it holds the queue's lock, so the lock order is queue first, then timers.
InputEvent key_event(std::uint32_t code) {
  InputEvent ev;
  ev.kind = InputKind::key;
  ev.key_code = code;
  return ev;
}

InputEvent character_event(char32_t cp) {
  if (cp < 0x80) return key_event(cp);
  if (os::unicode_in_internal_set(cp)) return key_event(os::unicode_to_internal(cp));
  InputEvent ev;
  ev.kind = InputKind::unicode_char;
  ev.code_point = cp;
  return ev;
}

void HostTimers::start(int id, std::chrono::milliseconds interval) {
  std::lock_guard lock(mutex_);
  timers_[id] = {interval, clock::now() + interval};
}

void HostTimers::stop(int id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

std::optional<InputEvent> HostTimers::due(clock::time_point now, clock::time_point& wake_at) {
  std::lock_guard lock(mutex_);
  for (auto& [id, timer] : timers_) {
    if (timer.second <= now) {
      // The next interval counts from now, so missed ticks are not made up: a 100 ms timer due at
      // 100 but polled at 130 fires next at 230.
      timer.second = now + timer.first;
      InputEvent ev;
      ev.kind = InputKind::timer;
      ev.timer_id = id;
      return ev;
    }
    wake_at = std::min(wake_at, timer.second);
  }
  return std::nullopt;
}

void InputQueue::push(const InputEvent& event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  ready_.notify_all();
}

void InputQueue::push(const std::vector<InputEvent>& events) {
  {
    std::lock_guard lock(mutex_);
    events_.insert(events_.end(), events.begin(), events.end());
  }
  ready_.notify_all();
}

void InputQueue::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  ready_.notify_all();
}

void InputQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

bool InputQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool InputQueue::has_input() const {
  std::lock_guard lock(mutex_);
  return !events_.empty();
}

std::optional<InputEvent> InputQueue::wait(std::chrono::milliseconds timeout, const std::function<void()>& idle) {
  using clock = HostTimers::clock;
  const auto deadline = clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (woken_) {
      // Several wakes before a wait collapse into one event; queued input stays for the next call.
      woken_ = false;
      InputEvent ev;
      ev.kind = InputKind::wake;
      return ev;
    }
    if (!events_.empty()) {
      InputEvent ev = events_.front();
      events_.pop_front();
      return ev;
    }
    if (closed_) {
      InputEvent ev;
      ev.kind = InputKind::close;
      return ev;
    }
    if (idle) {
      lock.unlock();
      idle();
      lock.lock();
      // A notification sent while idle ran unlocked found no sleeper, so the state is tested again
      // before sleeping.
      if (woken_ || !events_.empty() || closed_) continue;
    }
    const auto now = clock::now();
    auto wake_at = deadline;
    if (auto ev = timers_.due(now, wake_at)) return ev;
    if (now >= deadline) return std::nullopt;
    // With 100 ms left and timers due in 40 and 70 ms, this sleeps 40; the next pass returns the
    // timer's event.
    ready_.wait_until(lock, wake_at);
  }
}

}  // namespace telun::platform
