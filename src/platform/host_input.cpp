// host_input.cpp — typed characters and interval timers as input events.
#include "platform/host_input.h"

#include "platform/os/text.h"

namespace telun::platform {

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

}  // namespace telun::platform
