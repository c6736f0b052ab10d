// memory_blocks.cpp — the block table, the small-block pool and its reuse rules.
#include "shell/memory_blocks.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/host.h"
#include "shell/checked_alloc.h"
#include "shell/run_error.h"

namespace telun::mem {
namespace {

constexpr int kSmallCount = (kLastSmallBlock - kFirstSmallBlock) / 3 + 1;  // 402
constexpr int kBigCount = (kLastBigBlock - kFirstBigBlock) / 3 + 1;        // 398

struct Entry {
  std::size_t start = 0;      // small: offset into the pool
  std::uint8_t* area = nullptr;  // big: the allocated area
  long used = 0;              // -1: released small block
  std::size_t capacity = 0;
  bool in_table = false;      // small: given out (in use or released); big: in use
};

struct Blocks {
  std::mutex mutex;
  Entry small[kSmallCount];
  Entry big[kBigCount];
  int small_given = 0;        // small entries given out from the start of the table
  std::uint8_t* pool = nullptr;
  std::size_t pool_size = 0;
  std::size_t pool_end = 0;
  std::size_t released = 0;   // capacity of released small blocks
};

Blocks& blocks() {
  static Blocks b;
  return b;
}

// The entry for a number, or nullptr for numbers that name no block.
Entry* entry_for(Blocks& b, BlockNumber n) {
  if (n >= kFirstSmallBlock && n <= kLastSmallBlock && (n - kFirstSmallBlock) % 3 == 0) {
    const int i = (n - kFirstSmallBlock) / 3;
    return i < b.small_given ? &b.small[i] : nullptr;
  }
  if (n >= kFirstBigBlock && n <= kLastBigBlock && (n - kFirstBigBlock) % 3 == 0) {
    Entry& e = b.big[(n - kFirstBigBlock) / 3];
    return e.in_table ? &e : nullptr;
  }
  return nullptr;
}

std::uint8_t* data_of(Blocks& b, Entry& e, bool small) { return small ? b.pool + e.start : e.area; }

bool is_small(BlockNumber n) { return n <= kLastSmallBlock; }

void message(const char* text) {
  platform::MessageBox box;
  box.caption = "Stop";
  box.text = text;
  box.icon = platform::MessageIcon::error;
  platform::host().message_box(box);
}

void free_all(Blocks& b) {
  for (auto& e : b.big) {
    if (e.in_table) release(e.area);
    e = Entry{};
  }
  for (auto& e : b.small) e = Entry{};
  b.small_given = 0;
  release(b.pool);
  b.pool = nullptr;
  b.pool_size = b.pool_end = b.released = 0;
}

}  // namespace

void init_blocks(std::size_t size) {
  auto& b = blocks();
  std::lock_guard lock(b.mutex);
  free_all(b);
  if (size > 0) {
    b.pool = static_cast<std::uint8_t*>(allocate(size));
    if (b.pool != nullptr) b.pool_size = size;
  }
}

BlockNumber new_block(std::size_t size) {
  if (size < 1) return kEmptyBlock;
  auto& b = blocks();
  std::unique_lock lock(b.mutex);

  // 1. The first released small block that is large enough.
  for (int i = 0; i < b.small_given; ++i) {
    Entry& e = b.small[i];
    if (e.used != -1 || e.capacity < size) continue;
    // The last given-out entry is never released (freeing it retracts the pool end), so a
    // released entry always has a successor.
    Entry& next = b.small[i + 1];
    if (e.capacity != size && next.used == -1) {
      const std::size_t rest = e.capacity - size;
      e.capacity = size;
      next.start -= rest;
      next.capacity += rest;
    }
    b.released -= e.capacity;
    e.used = 0;
    std::memset(b.pool + e.start, 0, e.capacity);
    return kFirstSmallBlock + 3 * i;
  }

  // 2. A new small number at the pool's end.
  if (b.small_given == kSmallCount) {
    lock.unlock();
    raise_error(kErrNoFreeBlocks);
  }
  if (b.pool != nullptr && b.pool_size - b.pool_end >= size) {
    Entry& e = b.small[b.small_given];
    e = Entry{b.pool_end, nullptr, 0, size, true};
    std::memset(b.pool + e.start, 0, size);
    b.pool_end += size;
    return kFirstSmallBlock + 3 * b.small_given++;
  }

  // 3. A big block.
  int slot = -1;
  for (int i = 0; i < kBigCount; ++i) {
    if (!b.big[i].in_table) {
      slot = i;
      break;
    }
  }
  lock.unlock();
  if (slot < 0) {
    message("Malo velkych hlavicek!");
    return 0;
  }
  auto* area = static_cast<std::uint8_t*>(allocate(size));
  if (area == nullptr) {
    if (!messages_suppressed()) message("Malo pameti!");
    return 0;
  }
  lock.lock();
  // Another thread may have taken the slot meanwhile: take the first free one now.
  for (int i = slot; i < kBigCount + slot; ++i) {
    Entry& e = b.big[i % kBigCount];
    if (!e.in_table) {
      e = Entry{0, area, 0, size, true};
      return kFirstBigBlock + 3 * (i % kBigCount);
    }
  }
  lock.unlock();
  release(area);
  message("Malo velkych hlavicek!");
  return 0;
}

std::size_t write_block(BlockNumber n, std::size_t offset, const void* data, std::size_t length) {
  auto& b = blocks();
  std::lock_guard lock(b.mutex);
  Entry* e = entry_for(b, n);
  if (e == nullptr || e->used < 0 || offset >= e->capacity) return 0;
  const std::size_t stored = std::min(length, e->capacity - offset);
  std::memcpy(data_of(b, *e, is_small(n)) + offset, data, stored);
  if (static_cast<long>(offset + stored) > e->used) e->used = static_cast<long>(offset + stored);
  return stored;
}

std::size_t read_block(BlockNumber n, std::size_t offset, void* buffer, std::size_t length) {
  auto& b = blocks();
  std::lock_guard lock(b.mutex);
  Entry* e = entry_for(b, n);
  if (e == nullptr || e->used < 0 || offset >= static_cast<std::size_t>(e->used)) return 0;
  const std::size_t got = std::min(length, static_cast<std::size_t>(e->used) - offset);
  std::memcpy(buffer, data_of(b, *e, is_small(n)) + offset, got);
  return got;
}

void free_block(BlockNumber n) {
  auto& b = blocks();
  std::unique_lock lock(b.mutex);
  Entry* e = entry_for(b, n);
  if (e == nullptr || e->used < 0) return;
  if (is_small(n)) {
    std::memset(b.pool + e->start, scrub_byte(), e->capacity);
    e->used = -1;
    b.released += e->capacity;
    // The last block: move the pool end back over it and the released blocks before it.
    while (b.small_given > 0 && b.small[b.small_given - 1].used == -1) {
      Entry& last = b.small[b.small_given - 1];
      b.pool_end = last.start;
      b.released -= last.capacity;
      last = Entry{};
      --b.small_given;
    }
  } else {
    std::uint8_t* area = e->area;
    *e = Entry{};
    lock.unlock();
    release(area);
  }
}

std::uint8_t* block_address(BlockNumber n) {
  auto& b = blocks();
  std::lock_guard lock(b.mutex);
  Entry* e = entry_for(b, n);
  if (e == nullptr || e->used < 0) return nullptr;
  return data_of(b, *e, is_small(n));
}

long block_used(BlockNumber n) {
  auto& b = blocks();
  std::lock_guard lock(b.mutex);
  Entry* e = entry_for(b, n);
  return e ? e->used : 0;
}

std::size_t block_capacity(BlockNumber n) {
  auto& b = blocks();
  std::lock_guard lock(b.mutex);
  Entry* e = entry_for(b, n);
  return e ? e->capacity : 0;
}

void set_block_used(BlockNumber n, std::size_t used) {
  auto& b = blocks();
  std::lock_guard lock(b.mutex);
  Entry* e = entry_for(b, n);
  if (e != nullptr && e->used >= 0) e->used = static_cast<long>(std::min(used, e->capacity));
}

std::size_t pool_size() {
  std::lock_guard lock(blocks().mutex);
  return blocks().pool_size;
}

std::size_t pool_used_end() {
  std::lock_guard lock(blocks().mutex);
  return blocks().pool_end;
}

std::size_t pool_free() {
  auto& b = blocks();
  std::lock_guard lock(b.mutex);
  return b.pool_size - b.pool_end + b.released;
}

}  // namespace telun::mem
