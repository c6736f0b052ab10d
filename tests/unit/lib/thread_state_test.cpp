// The background threads' turns, joins and file coordination, with threads of the test.
#include "lib/thread_files.h"
#include "lib/thread_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace telun::lang::threads {
namespace {

using namespace std::chrono_literals;

class ThreadState : public ::testing::Test {
 protected:
  void TearDown() override {
    reset_thread_state();
    reset_file_table();
  }
};

// Block modules take turns: however many workers wait, one module runs at a time, and a
// worker whose turn comes after the block failed does not run.
TEST_F(ThreadState, BlockModulesRunOneAtATime) {
  std::atomic<int> running{0}, most{0}, ran{0};
  for (int slot = kFirstWorkerSlot; slot <= kLastSlot; ++slot) {
    start_slot_thread(slot, [&, slot] {
      set_thread_index(slot);
      if (take_module_turn(slot, 19)) {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(2ms);
        --running;
        ++ran;
        release_module_turn();
      }
      set_slot_state(slot, SlotState::finished);
    });
  }
  wait_all_finished(kFirstWorkerSlot);
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(ran.load(), kLastSlot - kFirstWorkerSlot + 1);
  EXPECT_EQ(started_slots().size(), static_cast<std::size_t>(kLastSlot - kFirstWorkerSlot + 1));

  clear_started();
  set_block_failed(true);
  start_slot_thread(kFirstWorkerSlot, [&] {
    if (take_module_turn(kFirstWorkerSlot, 19)) ++ran;
    set_slot_state(kFirstWorkerSlot, SlotState::finished);
  });
  wait_all_finished(kFirstWorkerSlot);
  EXPECT_EQ(ran.load(), kLastSlot - kFirstWorkerSlot + 1);
}

// The wait for every worker returns only when each has finished, and leaves the slots free.
TEST_F(ThreadState, WaitingForEveryWorkerCollectsThem) {
  std::atomic<int> done{0};
  for (int slot : {2, 5, 9}) {
    start_slot_thread(slot, [&, slot] {
      set_slot_state(slot, SlotState::running);
      std::this_thread::sleep_for(std::chrono::milliseconds(5 * slot));
      ++done;
      set_slot_state(slot, SlotState::finished);
    });
  }
  wait_all_finished(kFirstWorkerSlot);
  EXPECT_EQ(done.load(), 3);
  for (int slot = 1; slot <= kLastSlot; ++slot) EXPECT_EQ(slot_state(slot), SlotState::free) << slot;
  EXPECT_EQ(take_worker_slot(), kFirstWorkerSlot);
}

// A file held for reading only so far admits any open but a reservation; once it is held
// for update, other threads wait until it is closed, while the thread that made the entry
// may open it again in any mode. Thread files, and times without threads, are not kept.
TEST_F(ThreadState, OpensOfOneFileAreCoordinated) {
  EXPECT_EQ(register_file("/tmp/a.rda", FileUse::update), "");  // no threads: nothing kept
  set_thread_count(1);
  EXPECT_EQ(register_file("/tmp/thread01.bak", FileUse::update), "");

  const std::string reader = register_file("/tmp/a.rda", FileUse::read);
  ASSERT_EQ(reader, "/tmp/a.rda");
  std::atomic<bool> updating{false}, release_update{false}, third_read{false};
  std::thread updater([&] {
    set_thread_index(3);
    const std::string u = register_file("/tmp/a.rda", FileUse::update);
    updating = true;
    while (!release_update) std::this_thread::sleep_for(1ms);
    release_file(u);
  });
  while (!updating) std::this_thread::sleep_for(1ms);
  std::thread third([&] {
    set_thread_index(5);
    release_file(register_file("/tmp/a.rda", FileUse::read));
    third_read = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(third_read.load());  // held for update by others
  release_file(register_file("/tmp/a.rda", FileUse::reserve));  // the owner's own entry
  release_update = true;
  updater.join();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(third_read.load());  // the main thread still holds it
  release_file(reader);
  third.join();
  EXPECT_TRUE(third_read.load());
  EXPECT_EQ(file_table_size(), 0);

  // A worker that ends gives up what it still holds.
  std::thread worker([] {
    set_thread_index(4);
    register_file("/tmp/b.rda", FileUse::update);
  });
  worker.join();
  EXPECT_EQ(file_table_size(), 1);
  release_files_of(4);
  EXPECT_EQ(file_table_size(), 0);
}

}  // namespace
}  // namespace telun::lang::threads
