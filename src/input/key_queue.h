// key_queue.h — the input state shared between the host side and the interpreter: the
// 128-slot key ring, the replay and typed-text buffers, the modifier and mouse button words,
// the mouse position and the break request.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

namespace telun::input {

// A ring of 128 key codes with a write and a read counter. Full when (write + 1) and read
// agree in their low 7 bits, so it holds 127 keys; a key arriving at a full ring is dropped,
// and a code whose low 16 bits are 0 is not stored. Any thread may push (pushers are
// serialised among themselves); one thread reads. The slot is written before the write
// counter is published with a release store; the reader compares counters only.
class KeyRing {
 public:
  static constexpr unsigned kSlots = 128;
  bool push(std::uint32_t code);
  std::optional<std::uint32_t> take();
  std::optional<std::uint32_t> peek() const;
  void clear();
  unsigned size() const;

 private:
  std::array<std::atomic<std::uint32_t>, kSlots> slots_{};
  std::atomic<unsigned> write_{0}, read_{0};
  std::mutex pushers_;
};

KeyRing& key_ring();

// Puts a key into the ring and wakes the interpreter; false when it was dropped.
bool push_key(std::uint32_t code);
// A key from the keyboard: Ctrl+C (3) raises the break request instead of being queued;
// every other key counts as typed (for the layout check) and is queued.
void key_down(std::uint32_t code);

// The key that stands for the global hot key: typed, it is queued as 7777 (0: none).
void set_hot_key(std::uint32_t code);

// The replay buffer: keys the run time feeds itself (wheel, toolbar, typed text), read
// before the ring. Entries above 10000 are Unicode characters + 10000.
void replay_keys(std::initializer_list<std::uint32_t> codes);
void replay_text(std::string_view internal_text);
std::optional<std::uint32_t> take_replayed();
bool replay_pending();
void clear_replay();

// The typed-text buffer: the text a keyboard file gives for a key, read before the ring.
void type_text(std::string_view entry_text);
std::optional<std::uint32_t> take_typed();

// The modifier word (Shift bits 0..1, Ctrl 2, Alt 3, Num Lock 5, Caps Lock 6) and the mouse
// button word (bit 0 left, 1 right, 2 middle), written by the host side.
void set_modifier_state(unsigned word);
unsigned modifier_state();
void set_mouse_buttons(unsigned word);
unsigned mouse_buttons();
// The mouse position in canvas pixels.
void set_mouse_position(int x, int y);
void mouse_position(int& x, int& y);

// The break request (Ctrl+C). Each request counts once for the key reader, which reports it
// as the key 3; the statement loop reads and clears the flag.
void request_break();
bool break_requested();  // reads and clears
bool break_pending();
// True once for every request made since the last call.
bool take_break_for_reader();

// Whether the reader is looking for a key now (not only emptying the input): a host that types
// a script hands its next key over only then.
class ReaderWantsKey {
 public:
  ReaderWantsKey();
  ~ReaderWantsKey();
  ReaderWantsKey(const ReaderWantsKey&) = delete;
  ReaderWantsKey& operator=(const ReaderWantsKey&) = delete;
};
bool reader_wants_key();

// Whether keys were typed since the last call (the layout check).
bool take_typed_flag();
// Whether any key came from the keyboard in this run.
bool physical_key_used();

}  // namespace telun::input
