// thread_state.h — what the background module threads share: slots 1..9 with their states
// and threads, the thread index of each thread, the two counters, the module-running marker,
// the block error flag and the started list; the waits on them; the module runner the data
// layer enters; and the screen lines workers hand to the main interpreter thread.
//
// Every shared word is read and written under one mutex; each change wakes every waiter, so a
// wait returns as soon as what it waits for holds and costs no processor time meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace telun::lang {
class Interpreter;
}

namespace telun::lang::threads {

inline constexpr int kDispatcherSlot = 1;
inline constexpr int kFirstWorkerSlot = 2;
inline constexpr int kLastSlot = 9;
inline constexpr int kFirstEditorIndex = 10;  // editor threads: 10 and up, outside the file coordination
inline constexpr std::size_t kMaxStarted = 1000;

enum class SlotState : int { free = 0, running = 1, finished = 2 };

// Runs module `code` on the calling thread with its parameter lines; raises its run-time
// errors. Entered by the module layer when it opens.
// call_text: the call line after the keyword ("" for a parameter file).
using ModuleRunner = void (*)(Interpreter& in, int code, std::string_view call_text, std::vector<std::string> lines);
void set_module_runner(ModuleRunner run);
bool is_block_module(int code);  // the modules a block worker runs

// ---- this thread ----
int thread_index();            // 0 the main program, 1..9 a slot, 10.. an editor thread
void set_thread_index(int index);

// ---- slots ----
SlotState slot_state(int slot);
void set_slot_state(int slot, SlotState state);
// Starts `body` on a new thread for the slot (its old thread, finished, is joined first) and
// waits until the body has set the slot running.
void start_slot_thread(int slot, std::function<void()> body);
// Waits while the slot is running, then collects it: joined and free.
void collect_slot(int slot);
// Waits until no slot from `first` to 9 is running or finished, collecting the finished ones.
void wait_all_finished(int first);
// The first worker slot that is not running, waiting until one is; left free for the caller.
int take_worker_slot();

// ---- counters, marker, error flag, started list ----
int thread_count();
void set_thread_count(int n);
void add_thread_count(int delta);
bool threads_active();         // the thread count is not 0
int async_running();
void add_async_running(int delta);
// Block workers take turns: waits while another holds the marker, then holds it; false when
// the block failed meanwhile (the module is not to run).
bool take_module_turn(int slot, int module);
void release_module_turn();
int module_marker();
bool block_failed();
void set_block_failed(bool failed);
std::vector<int> started_slots();  // in start order
void clear_started();

// ---- the main program's screen ----
// On the main interpreter thread the line is written at once; on another it waits for the
// main thread, which writes what is waiting whenever it waits for its threads.
void show_line(const std::string& line);
void show_waiting_lines();

// Whether thread blocks are enabled (WINTELUN_THREAD_BLOCKS=0 turns them off).
bool thread_blocks_enabled();

// Runs module `code` in an interpreter of this thread's own whose current program is the
// parameter block `lines`, named `name`. A run-time error is logged and reported in the
// "Chyba thread" box; returns false then.
bool run_module_on_this_thread(int code, std::vector<std::string> lines, std::string_view call_text,
                               const std::string& name);

// Forgets everything (tests): every thread is joined first.
void reset_thread_state();

}  // namespace telun::lang::threads
