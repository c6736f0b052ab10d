// thread_state.cpp — the slots, counters, marker, started list and the waits on them.
#include "lib/thread_state.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>

#include "lang/compile/keyword_ids.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/run_error.h"
#include "lib/shell_words.h"
#include "platform/os/system_info.h"
#include "shell/run_error.h"

namespace telun::lang::threads {
namespace {

// A wait looks again at least this often even without a wake (the longest poll of the
// original, so a missed wake can never cost more).
constexpr auto kLongestWait = std::chrono::milliseconds(10);

struct Slot {
  SlotState state = SlotState::free;
  std::thread thread;
  unsigned starts = 0;  // times the slot went running (a waiter for a start compares it)
};

struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::array<Slot, kLastSlot + 1> slots;  // 1..9
  int thread_count = 0;
  int async_running = 0;
  int marker = 0;  // slot × 100 + module code of the block module that runs
  bool block_failed = false;
  std::vector<std::pair<int, int>> started;
  std::deque<std::string> lines;  // screen lines of other threads, oldest first
  std::atomic<bool> has_lines{false};  // lines is not empty (looked at without the lock)
};

Shared& shared() {
  static Shared s;
  return s;
}

ModuleRunner g_runner = nullptr;  // entered at start-up, read-only after
thread_local int t_index = 0;

// Waits until pred() holds (under the lock). The main program writes the screen lines of
// the workers while it waits.
template <class Pred>
void wait_locked(std::unique_lock<std::mutex>& lock, Pred pred) {
  Shared& s = shared();
  for (;;) {
    if (t_index == 0 && !s.lines.empty()) {
      std::deque<std::string> lines;
      lines.swap(s.lines);
      s.has_lines = false;
      lock.unlock();
      for (const auto& l : lines) list_to_screen(l);
      lock.lock();
      continue;
    }
    if (pred()) return;
    s.changed.wait_for(lock, kLongestWait);
  }
}

// Changes shared words under the lock and wakes every waiter.
template <class Change>
void change(Change c) {
  {
    std::lock_guard lock(shared().mutex);
    c(shared());
  }
  shared().changed.notify_all();
}

// Joins a slot's thread outside the lock (it may still be on its way out).
void join_slot(std::unique_lock<std::mutex>& lock, int slot) {
  std::thread t = std::move(shared().slots[static_cast<std::size_t>(slot)].thread);
  if (!t.joinable()) return;
  lock.unlock();
  t.join();
  lock.lock();
}

}  // namespace

void set_module_runner(ModuleRunner run) { g_runner = run; }

bool is_block_module(int code) {
  for (const Kw k : {Kw::call_ari, Kw::call_kon, Kw::call_lst, Kw::call_spo, Kw::call_sum, Kw::call_tbn,
                     Kw::call_tri, Kw::call_zuz, Kw::call_pip, Kw::call_ind})
    if (code == code_of(k)) return true;
  return false;
}

int thread_index() { return t_index; }
void set_thread_index(int index) { t_index = index; }

SlotState slot_state(int slot) {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  return s.slots[static_cast<std::size_t>(slot)].state;
}

void set_slot_state(int slot, SlotState state) {
  change([&](Shared& s) {
    auto& sl = s.slots[static_cast<std::size_t>(slot)];
    if (state == SlotState::running && sl.state != SlotState::running) ++sl.starts;
    sl.state = state;
  });
}

void start_slot_thread(int slot, std::function<void()> body) {
  Shared& s = shared();
  std::unique_lock lock(s.mutex);
  join_slot(lock, slot);
  auto& sl = s.slots[static_cast<std::size_t>(slot)];
  sl.state = SlotState::free;
  const unsigned starts = sl.starts;
  sl.thread = std::thread(std::move(body));
  // The thread has run once its slot went running, even if it has finished since and a wait
  // for every worker (on another thread) has set the slot free again.
  wait_locked(lock, [&] { return sl.starts != starts; });
}

void collect_slot(int slot) {
  Shared& s = shared();
  std::unique_lock lock(s.mutex);
  auto& sl = s.slots[static_cast<std::size_t>(slot)];
  wait_locked(lock, [&] { return sl.state != SlotState::running; });
  join_slot(lock, slot);
  sl.state = SlotState::free;
}

void wait_all_finished(int first) {
  Shared& s = shared();
  std::unique_lock lock(s.mutex);
  for (;;) {
    for (int i = first; i <= kLastSlot; ++i) {
      auto& sl = s.slots[static_cast<std::size_t>(i)];
      if (sl.state == SlotState::finished) {
        join_slot(lock, i);
        sl.state = SlotState::free;
      }
    }
    // Busy: a slot running, or one whose thread is started but not running yet.
    const auto busy = [&] {
      for (int i = first; i <= kLastSlot; ++i) {
        const auto& sl = s.slots[static_cast<std::size_t>(i)];
        if (sl.state == SlotState::running || (sl.state == SlotState::free && sl.thread.joinable())) return true;
      }
      return false;
    };
    const auto finished = [&] {
      for (int i = first; i <= kLastSlot; ++i)
        if (s.slots[static_cast<std::size_t>(i)].state == SlotState::finished) return true;
      return false;
    };
    if (finished()) continue;  // one finished while a thread was joined
    if (!busy()) return;
    wait_locked(lock, [&] { return finished() || !busy(); });
  }
}

int take_worker_slot() {
  Shared& s = shared();
  std::unique_lock lock(s.mutex);
  int found = 0;
  wait_locked(lock, [&] {
    for (int i = kFirstWorkerSlot; i <= kLastSlot; ++i)
      if (s.slots[static_cast<std::size_t>(i)].state != SlotState::running) return found = i, true;
    return false;
  });
  join_slot(lock, found);
  s.slots[static_cast<std::size_t>(found)].state = SlotState::free;
  return found;
}

int thread_count() {
  std::lock_guard lock(shared().mutex);
  return shared().thread_count;
}

void set_thread_count(int n) {
  change([&](Shared& s) { s.thread_count = n; });
}

void add_thread_count(int delta) {
  change([&](Shared& s) { s.thread_count += delta; });
}

bool threads_active() { return thread_count() != 0; }

int async_running() {
  std::lock_guard lock(shared().mutex);
  return shared().async_running;
}

void add_async_running(int delta) {
  change([&](Shared& s) { s.async_running += delta; });
}

bool take_module_turn(int slot, int module) {
  Shared& s = shared();
  {
    std::unique_lock lock(s.mutex);
    wait_locked(lock, [&] { return s.marker == 0; });
    if (s.started.size() < kMaxStarted) s.started.emplace_back(slot, module);
    auto& sl = s.slots[static_cast<std::size_t>(slot)];
    ++sl.starts;
    sl.state = SlotState::running;
    if (s.block_failed) {
      s.changed.notify_all();
      return false;
    }
    s.marker = slot * 100 + module;
  }
  s.changed.notify_all();
  return true;
}

void release_module_turn() {
  change([](Shared& s) { s.marker = 0; });
}

int module_marker() {
  std::lock_guard lock(shared().mutex);
  return shared().marker;
}

bool block_failed() {
  std::lock_guard lock(shared().mutex);
  return shared().block_failed;
}

void set_block_failed(bool failed) {
  change([&](Shared& s) { s.block_failed = failed; });
}

std::vector<int> started_slots() {
  std::lock_guard lock(shared().mutex);
  std::vector<int> out;
  for (const auto& [slot, module] : shared().started) out.push_back(slot);
  return out;
}

void clear_started() {
  std::lock_guard lock(shared().mutex);
  shared().started.clear();
}

void show_line(const std::string& line) {
  if (t_index == 0) {
    show_waiting_lines();
    list_to_screen(line);
    return;
  }
  change([&](Shared& s) {
    s.lines.push_back(line);
    s.has_lines = true;
  });
}

void show_waiting_lines() {
  Shared& s = shared();
  if (t_index != 0 || !s.has_lines.load(std::memory_order_relaxed)) return;
  std::unique_lock lock(s.mutex);
  wait_locked(lock, [] { return true; });
}

bool thread_blocks_enabled() {
  static const bool enabled = os::environment_variable("WINTELUN_THREAD_BLOCKS").value_or("1") != "0";
  return enabled;
}

bool run_module_on_this_thread(int code, std::vector<std::string> lines, std::string_view call_text,
                               const std::string& name) {
  WorkerInterpreter worker;
  Interpreter& in = worker.interpreter();
  set_thread_context(true);
  // Its current program is the parameter block (what a report names, with the line).
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  ProgramLevel level;
  level.program = Program::from_source(name, std::move(text));
  in.levels.push_back(std::move(level));
  in.program().has_line(0);  // read: a report names its first line
  // A block without lines would ask its parameters on the screen: one empty line ends it.
  if (lines.empty()) lines.emplace_back();
  bool ok = true;
  try {
    if (!g_runner) raise_error(kErrNotAvailable);
    g_runner(in, code, call_text, std::move(lines));
  } catch (const RunError& e) {
    dispatch_run_error(in, e.number, e.detail);
    ok = false;
  } catch (const std::bad_alloc&) {
    dispatch_run_error(in, kErrLowMemory, "");
    ok = false;
  } catch (...) {
    ok = false;  // the module stopped the run (no more keys)
  }
  in.levels.clear();
  set_thread_context(false);
  return ok;
}

void reset_thread_state() {
  Shared& s = shared();
  std::unique_lock lock(s.mutex);
  for (int i = 1; i <= kLastSlot; ++i) {
    wait_locked(lock, [&] { return s.slots[static_cast<std::size_t>(i)].state != SlotState::running; });
    join_slot(lock, i);
    s.slots[static_cast<std::size_t>(i)].state = SlotState::free;
  }
  s.thread_count = 0;
  s.async_running = 0;
  s.marker = 0;
  s.block_failed = false;
  s.started.clear();
  s.lines.clear();
  s.has_lines = false;
}

}  // namespace telun::lang::threads
