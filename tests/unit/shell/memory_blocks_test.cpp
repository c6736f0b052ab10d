// Numbered memory blocks and the checked allocator beneath them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "error_of.h"
#include "shell/checked_alloc.h"
#include "shell/memory_blocks.h"
#include "shell/run_error.h"

using namespace telun;
using namespace telun::mem;

namespace {

// Exercises numbered memory blocks carved from a pool of 64 KiB, and the checked allocator with
// its growing buffers. The block tests share this fixture, which sets up the pool anew for each
// one, so numbering starts again from the first small number and the expected numbers and pool
// ends can be written out. Requests too large for the pool get numbers from a separate big range.
// The allocator tests run without the fixture and have to put back the hooks they change
// themselves.
class MemoryBlocks : public ::testing::Test {
 protected:
  void SetUp() override { init_blocks(64 * 1024); }
  void TearDown() override {
    // A null hook brings the regular allocator back.
    set_system_allocator(nullptr);
    set_messages_suppressed(false);
    init_blocks(0);
  }
};

using telun::test::error_of;

}  // namespace

// The number for size zero can be passed on like a real one: reads and writes on it move 0 bytes
// and raise nothing.
TEST_F(MemoryBlocks, EmptyBlockForSizeZeroIgnoresWrites) {
  EXPECT_EQ(new_block(0), kEmptyBlock);
  const char data[10] = "123456789";
  EXPECT_EQ(write_block(kEmptyBlock, 0, data, 10), 0u);
  char out[10] = {};
  EXPECT_EQ(read_block(kEmptyBlock, 0, out, 10), 0u);
}

TEST_F(MemoryBlocks, WriteIsCutAtCapacityAndRaisesUsedLength) {
  const BlockNumber b = new_block(100);
  ASSERT_EQ(b, kFirstSmallBlock);
  char data[20];
  std::memset(data, 'x', sizeof data);
  // Only 10 of the 20 bytes fit between offset 90 and the capacity of 100.
  EXPECT_EQ(write_block(b, 90, data, 20), 10u);
  // The used length is the end of the furthest write, not the count of bytes written, so the 90
  // untouched bytes before it become readable too.
  EXPECT_EQ(block_used(b), 100);
  char out[200];
  EXPECT_EQ(read_block(b, 0, out, 200), 100u);  // cut at the used length
  EXPECT_EQ(out[0], 0);                          // zero-filled
  EXPECT_EQ(out[95], 'x');
  EXPECT_EQ(read_block(b, 100, out, 5), 0u);
}

TEST_F(MemoryBlocks, NumbersStepByThreeAndReadsStopAtUsedLength) {
  const BlockNumber a = new_block(10), b = new_block(10), c = new_block(10);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 8);
  EXPECT_EQ(c, 11);
  write_block(b, 0, "abc", 3);
  char out[10];
  // Three bytes are used and reading starts at 1, so 2 of the 10 requested come back.
  EXPECT_EQ(read_block(b, 1, out, 10), 2u);
  EXPECT_EQ(std::string(out, 2), "bc");
}

TEST_F(MemoryBlocks, FreeingLastBlockMovesPoolEndBack) {
  const BlockNumber a = new_block(100), b = new_block(200), c = new_block(300);
  EXPECT_EQ(pool_used_end(), 600u);
  free_block(b);                // middle: stays as a released entry
  EXPECT_EQ(pool_used_end(), 600u);
  EXPECT_EQ(block_used(b), -1);
  free_block(c);                // last: the end moves back over c and the released b
  // 600 less 300 for c and 200 for the released b leaves the 100 bytes of a.
  EXPECT_EQ(pool_used_end(), 100u);
  EXPECT_EQ(new_block(50), b);  // the next number after a
  (void)a;
}

// A hole of 200 bytes serves a request for 150. With a block in use behind it there is no
// neighbour to take the spare 50 bytes, so they stay with the reused block.
TEST_F(MemoryBlocks, ReleasedMiddleBlockIsReusedBySmallerRequest) {
  const BlockNumber a = new_block(100), b = new_block(200), c = new_block(300);
  // Only the first byte is q, the others are zero; that byte is the one read back after the reuse.
  const char fill[200] = {'q'};
  write_block(b, 0, fill, 200);
  free_block(b);
  const BlockNumber again = new_block(150);
  EXPECT_EQ(again, b);
  EXPECT_EQ(block_capacity(again), 200u);  // the block after it is in use: whole capacity
  char out[1];
  // A fresh block has used length 0 and would give nothing to read; writing its last requested
  // byte raises the length so that byte 0 can be checked.
  write_block(again, 149, "z", 1);
  EXPECT_EQ(read_block(again, 0, out, 1), 1u);
  EXPECT_EQ(out[0], 0);  // zero-filled again
  EXPECT_EQ(pool_used_end(), 600u);
  (void)a, (void)c;
}

TEST_F(MemoryBlocks, ReusedBlockIsSplitWhenFollowerIsReleasedToo) {
  new_block(100);
  const BlockNumber b = new_block(200), c = new_block(300);
  new_block(10);  // keeps c from being the last block
  free_block(b);
  free_block(c);
  // Of the 200 bytes in b, 50 are handed out and 150 join the 300 of c, which makes the 450
  // requested below.
  const BlockNumber again = new_block(50);
  EXPECT_EQ(again, b);
  EXPECT_EQ(block_capacity(again), 50u);
  // The remaining 150 bytes went to the front of c's released entry: a 450-byte request fits it.
  EXPECT_EQ(new_block(450), c);
  EXPECT_EQ(block_capacity(c), 450u);
}

TEST_F(MemoryBlocks, BigBlocksWhenThePoolIsFull) {
  // 100 KiB cannot fit the 64 KiB pool, so the block comes from the big range.
  const BlockNumber big = new_block(100 * 1024);
  EXPECT_EQ(big, kFirstBigBlock);
  EXPECT_EQ(write_block(big, 100 * 1024 - 1, "x", 1), 1u);
  EXPECT_EQ(new_block(100 * 1024), kFirstBigBlock + 3);
  free_block(big);
  EXPECT_EQ(block_address(big), nullptr);
  // The freed number is given out again although the next big block is still held.
  EXPECT_EQ(new_block(100 * 1024), kFirstBigBlock);
}

// The 402 numbers run from 5 to 1208 in steps of 3. At 8 bytes each they take 3216 bytes, so the
// numbers run out long before the pool does, and the next small request raises an error instead of
// moving to the big range.
TEST_F(MemoryBlocks, AllSmallNumbersInUseIsError221) {
  for (int i = 0; i < 402; ++i) ASSERT_NE(new_block(8), 0);
  EXPECT_EQ(error_of([] { new_block(8); }), 221);
}

TEST_F(MemoryBlocks, BadNumbersAreIgnored) {
  const BlockNumber a = new_block(16);
  // Besides numbers out of range, the list has 4, 6 and 7, which lie off the step of three around
  // block 5. Rounding one of them to a valid number would free a, which the last check would show.
  for (BlockNumber n : {0, 4, 6, 7, 1209, 1210, 1212, 2405, 9999, -3}) {
    free_block(n);
    EXPECT_EQ(block_address(n), nullptr) << n;
    EXPECT_EQ(write_block(n, 0, "x", 1), 0u) << n;
  }
  EXPECT_NE(block_address(a), nullptr);
}

TEST_F(MemoryBlocks, ConcurrentAllocationGivesDistinctBlocks) {
  // Sized before the threads start, and each thread appends only to its own element, so the
  // vectors need no lock. The 200 blocks stay below the 402 small numbers.
  std::vector<std::vector<BlockNumber>> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const BlockNumber b = new_block(32);
        // Marks run from 0 to 199, so they fit a byte and differ for each block; an overlap
        // between blocks would show as a wrong mark.
        const std::uint8_t mark = static_cast<std::uint8_t>(t * 50 + i);
        write_block(b, 0, &mark, 1);
        got[t].push_back(b);
      }
    });
  for (auto& th : threads) th.join();
  std::set<BlockNumber> all;
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 50; ++i) {
      all.insert(got[t][i]);
      std::uint8_t mark = 0;
      read_block(got[t][i], 0, &mark, 1);
      EXPECT_EQ(mark, t * 50 + i);
    }
  EXPECT_EQ(all.size(), 200u);
}

// In the first row 1000 + 10 passes 1005, so the new capacity is 1.5 x 1010 = 1515. In the last,
// 1.5 x 30 000 000 would be 45 000 000, and the limit cuts it to 40 000 000.
TEST(CheckedAllocator, GrowRule) {
  struct Case {
    std::size_t capacity, used, needed, expect_capacity;
  } cases[] = {
      {1005, 1000, 10, 1515},           // reaches the capacity: 1.5 x (used + needed)
      {2000, 1000, 10, 2000},           // room left: unchanged
      {100, 0, 30'000'000, 40'000'000}, // at most 10 000 000 above used + needed
  };
  for (const auto& c : cases) {
    std::size_t capacity = c.capacity;
    void* buffer = allocate(c.capacity);
    // The buffer may move, so from here on only the returned pointer is used and released;
    // capacity is updated in place.
    void* out = grow(buffer, capacity, c.used, c.needed);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(capacity, c.expect_capacity);
    release(out);
  }
}

TEST(CheckedAllocator, AppendKeepsContents) {
  std::size_t capacity = 4, used = 0;
  void* buf = allocate(capacity);
  buf = grow_append(buf, capacity, used, "abc", 3);
  // 3 + 4 bytes exceed the capacity of 4, so this call has to grow the buffer and carry abc over.
  buf = grow_append(buf, capacity, used, "defg", 4);
  buf = grow_fill(buf, capacity, used, '!', 3);
  EXPECT_EQ(std::string(static_cast<char*>(buf), used), "abcdefg!!!");
  release(buf);
}

TEST(CheckedAllocator, AllocationFailureIsError603AndTableFullIs604) {
  set_system_allocator([](std::size_t) -> void* { return nullptr; });
  EXPECT_EQ(error_of([] { allocate(100); }), 603);
  // With messages suppressed a failed allocation returns null instead of raising, so callers in
  // that mode must check the pointer.
  set_messages_suppressed(true);
  EXPECT_EQ(allocate(100), nullptr);
  set_messages_suppressed(false);
  // The failing hook has to go before the table is filled below, which needs real allocations.
  set_system_allocator(nullptr);

  // Other holders may already occupy slots, so the loop fills only the remaining ones and the
  // final check compares with this count.
  const int before = allocations_in_use();
  std::vector<void*> held;
  for (int i = before; i < kAllocationSlots; ++i) held.push_back(allocate(1));
  EXPECT_EQ(error_of([] { allocate(1); }), 604);
  for (void* p : held) release(p);
  EXPECT_EQ(allocations_in_use(), before);
}

// A second release ends the process with exit code 1 instead of raising a run error, hence the
// child process. The threadsafe style starts the test binary afresh for it.
TEST(CheckedAllocatorDeathTest, DoubleReleaseIsHeapCorruption) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        void* p = allocate(64);
        release(p);
        release(p);
      },
      ::testing::ExitedWithCode(1), "");
}
