// host_shared.h — the state the desktop host's two threads share: the input queue, the
// canvas snapshot, the toolbar's enable flags, the mouse, the drop buffer and the close state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "platform/host.h"
#include "platform/host_input.h"
#include "platform/qt/canvas_snapshot.h"
#include "platform/qt/toolbar_model.h"

namespace telun::platform {

// Counters of the benchmark (relaxed: only totals matter).
struct PaintCounters {
  std::atomic<std::uint64_t> frames{0}, paint_ns{0}, copy_ns{0};
};
PaintCounters& paint_counters();

struct HostShared {
  InputQueue queue;
  CanvasSnapshot snapshot;
  ToolbarCommands commands;  // main thread only
  std::atomic<unsigned> mouse_buttons{0};
  std::atomic<int> mouse_x{0}, mouse_y{0};
  std::atomic<CloseMode> close_mode{CloseMode::stop};
  std::atomic<int> close_requests{0};
  std::atomic<bool> run_ending{false};  // the run asked to close: the window may go
  std::function<void()> stop_run;       // asks the interpreter to end the run (any thread)

  // Input for the interpreter; wakes a yield that waits for any input.
  void push(const InputEvent& event) {
    queue.push(event);
    {
      std::lock_guard lock(input_mutex);
      ++input_serial;
    }
    input_arrived.notify_all();
  }
  // Waits until input arrives or the time is up.
  void wait_for_input(std::chrono::milliseconds timeout) {
    std::unique_lock lock(input_mutex);
    const unsigned seen = input_serial;
    input_arrived.wait_for(lock, timeout, [&] { return input_serial != seen || queue.has_input(); });
  }

  std::mutex drop_mutex;
  std::string dropped_file;

 private:
  std::mutex input_mutex;
  std::condition_variable input_arrived;
  unsigned input_serial = 0;
};

}  // namespace telun::platform
