// checked_alloc.h — the checked allocator under every memory block of the run time.
//
// Every area is recorded in a table of 1000 slots, handed out zero-filled and scrubbed
// with one random byte value when released. Releasing an address the table does not hold
// is heap corruption: a message box "Poškozený heap" with the address, then exit code 1.
// All functions are safe to call from several threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace telun::mem {

inline constexpr int kAllocationSlots = 1000;

// Clears the table (start-up, before anything is allocated).
void clear_allocation_table();

// A zero-filled area, or nullptr. Failure: box "Stop" with the size, then run-time error 603;
// a full table: run-time error 604 and no area. Both without message or error while
// messages are suppressed.
void* allocate(std::size_t size);
// nullptr is ignored; an unknown address ends the process (heap corruption).
void release(void* address);

void set_messages_suppressed(bool suppressed);
bool messages_suppressed();

// Slots in use and the high-water index (one past the highest slot in use).
int allocations_in_use();
int allocation_high_water();

// Fault injection for tests: the function that gets memory from the system (calloc by default).
using SystemAllocator = void* (*)(std::size_t);
void set_system_allocator(SystemAllocator allocator);

// Growable buffers. When used + needed reaches capacity, a buffer of 1.5 × (used + needed)
// bytes (at most 10 000 000 above used + needed) replaces the old one, contents copied.
// Returns the buffer (possibly new) or nullptr after the box "Neni dostatek pameti"
// captioned "Debug"; the old buffer then stays valid.
void* grow(void* buffer, std::size_t& capacity, std::size_t used, std::size_t needed);
// Append data / a run of one byte value at `used`, growing by the same rule without the cap.
void* grow_append(void* buffer, std::size_t& capacity, std::size_t& used, const void* data, std::size_t length);
void* grow_fill(void* buffer, std::size_t& capacity, std::size_t& used, std::uint8_t fill, std::size_t count);

// One random byte value for scrubbing released memory.
std::uint8_t scrub_byte();

}  // namespace telun::mem
