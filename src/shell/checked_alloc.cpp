// checked_alloc.cpp — allocation table, scrubbing, heap-corruption stop and the grow rule.
#include "shell/checked_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/host.h"
#include "shell/run_error.h"

namespace telun::mem {
namespace {

// A null address marks a free slot. The size is kept because release must know how many bytes to
// scrub.
struct Slot {
  void* address = nullptr;
  std::size_t size = 0;
};

struct Table {
  // Guards the shared state and is not recursive: code holding it must not call
  // messages_suppressed or the other functions here that lock it.
  std::mutex mutex;
  Slot slots[kAllocationSlots];
  int high_water = 0;
  bool suppressed = false;
  // Null selects system_calloc.
  SystemAllocator system = nullptr;
  std::minstd_rand random{std::random_device{}()};
};

Table& table() {
  // Built on first use, so allocations made while other static objects are being constructed find
  // a ready table.
  static Table t;
  return t;
}

// calloc may answer a request for zero bytes with null, which would look like a failure, so one
// byte is asked for.
void* system_calloc(std::size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

void show(const char* caption, const char* text) {
  platform::MessageBox box;
  box.caption = caption;
  box.text = text;
  box.icon = platform::MessageIcon::error;
  platform::host().message_box(box);
}

[[noreturn]] void heap_corrupted(const void* address) {
  char text[16];
  // Shows the low 32 bits as eight digits: 0x7F12ABCD3400 appears as "ABCD3400".
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFFFFu));
  show("Poškozený heap", text);
  // _Exit runs no exit handlers and flushes no streams, so buffered output is written first.
  std::fflush(nullptr);
  std::_Exit(1);
}

std::size_t grown_size(std::size_t need, bool capped) {
  std::size_t size = need + need / 2;
  // The cap takes effect above 20 000 000: a need of 30 000 000 gives 40 000 000 instead of 45 000
  // 000, while 1000 gives 1500.
  if (capped && size - need > 10'000'000) size = need + 10'000'000;
  return size;
}

}  // namespace

// Only forgets the entries and frees no memory. An area still held would afterwards count as
// unknown to release.
void clear_allocation_table() {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  for (auto& s : t.slots) s = Slot{};
  t.high_water = 0;
}

void* allocate(std::size_t size) {
  auto& t = table();
  void* area = (t.system ? t.system : system_calloc)(size);
  if (area == nullptr) {
    if (!messages_suppressed()) {
      char text[24];
      std::snprintf(text, sizeof text, "%05zu", size);
      show("Stop", text);
      raise_error(kErrBlockTooBig);
    }
    return nullptr;
  }
  {
    std::lock_guard lock(t.mutex);
    // Takes the lowest free slot, which keeps the high-water index and the scans bounded by it
    // small.
    for (int i = 0; i < kAllocationSlots; ++i) {
      if (t.slots[i].address == nullptr) {
        t.slots[i] = Slot{area, size};
        if (i + 1 > t.high_water) t.high_water = i + 1;
        return area;
      }
    }
  }
  // Areas go back through std::free here and in release, so a replacement allocator must return
  // memory that free accepts.
  std::free(area);
  if (!messages_suppressed()) raise_error(kErrBlockTableFull);
  return nullptr;
}

void release(void* address) {
  if (address == nullptr) return;
  auto& t = table();
  std::size_t size = 0;
  std::uint8_t scrub = 0;
  {
    std::lock_guard lock(t.mutex);
    int found = -1;
    for (int i = 0; i < t.high_water; ++i) {
      if (t.slots[i].address == address) {
        found = i;
        break;
      }
    }
    // A second release of the same address also ends here, as the first one emptied its slot.
    if (found < 0) heap_corrupted(address);
    size = t.slots[found].size;
    // The slot is emptied before the memory is freed. Otherwise another thread could receive the
    // same address and record it while the old entry still stood.
    t.slots[found] = Slot{};
    while (t.high_water > 0 && t.slots[t.high_water - 1].address == nullptr) --t.high_water;
    scrub = static_cast<std::uint8_t>(t.random());
  }
  std::memset(address, scrub, size);
  std::free(address);
}

void set_messages_suppressed(bool suppressed) {
  std::lock_guard lock(table().mutex);
  table().suppressed = suppressed;
}

bool messages_suppressed() {
  std::lock_guard lock(table().mutex);
  return table().suppressed;
}

int allocations_in_use() {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  int n = 0;
  for (int i = 0; i < t.high_water; ++i) n += t.slots[i].address != nullptr;
  return n;
}

int allocation_high_water() {
  std::lock_guard lock(table().mutex);
  return table().high_water;
}

void set_system_allocator(SystemAllocator allocator) {
  std::lock_guard lock(table().mutex);
  table().system = allocator;
}

std::uint8_t scrub_byte() {
  std::lock_guard lock(table().mutex);
  return static_cast<std::uint8_t>(table().random());
}

namespace {
void* grow_by_rule(void* buffer, std::size_t& capacity, std::size_t used, std::size_t needed, bool capped) {
  // Reaching the capacity exactly already grows the buffer: 100 bytes needed in a buffer of 100
  // lead to 150.
  if (used + needed < capacity) return buffer;
  const std::size_t size = grown_size(used + needed, capped);
  // Keeps allocate from showing its own box or raising an error, then restores the caller's
  // setting. A failure is reported by the box below.
  const bool was_suppressed = messages_suppressed();
  set_messages_suppressed(true);
  void* fresh = allocate(size);
  set_messages_suppressed(was_suppressed);
  if (fresh == nullptr) {
    show("Debug", "Neni dostatek pameti");
    return nullptr;
  }
  if (buffer != nullptr && used > 0) std::memcpy(fresh, buffer, used);
  // The old buffer must come from allocate or be null, since release ends the process on an
  // unknown address.
  release(buffer);
  capacity = size;
  return fresh;
}
}  // namespace

// Leaves used alone; the caller advances it after writing.
void* grow(void* buffer, std::size_t& capacity, std::size_t used, std::size_t needed) {
  return grow_by_rule(buffer, capacity, used, needed, true);
}

// The data must not lie inside the buffer, because growing releases the old area before the copy.
// On failure used and capacity stay unchanged.
void* grow_append(void* buffer, std::size_t& capacity, std::size_t& used, const void* data, std::size_t length) {
  void* out = grow_by_rule(buffer, capacity, used, length, false);
  if (out == nullptr) return nullptr;
  if (length > 0) std::memcpy(static_cast<char*>(out) + used, data, length);
  used += length;
  return out;
}

void* grow_fill(void* buffer, std::size_t& capacity, std::size_t& used, std::uint8_t fill, std::size_t count) {
  void* out = grow_by_rule(buffer, capacity, used, count, false);
  if (out == nullptr) return nullptr;
  std::memset(static_cast<char*>(out) + used, fill, count);
  used += count;
  return out;
}

}  // namespace telun::mem
