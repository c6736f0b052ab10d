// key_queue.cpp — the key ring and the other shared input state.
#include "input/key_queue.h"

#include "input/key_codes.h"
#include "platform/host.h"

namespace telun::input {

// Pushing may come from several threads, since pushers_ lets in one at a time; taking has no lock
// and relies on a single reader. The indices run on unmasked and only the slot number is cut to
// the ring's size, which needs a power of two. Flags without a code are refused.
bool KeyRing::push(std::uint32_t code) {
  if (code_of(code) == 0) return false;
  std::lock_guard lock(pushers_);
  const unsigned w = write_.load(std::memory_order_relaxed);
  // One slot stays free, so the ring holds kSlots - 1 keys; when it is full the new key is refused
  // and the older ones stay.
  if (((w + 1) & (kSlots - 1)) == (read_.load(std::memory_order_acquire) & (kSlots - 1))) return false;
  slots_[w & (kSlots - 1)].store(code, std::memory_order_relaxed);
  // The release comes after the slot is written, so a reader that sees the new index also sees the
  // code.
  write_.store(w + 1, std::memory_order_release);
  return true;
}

std::optional<std::uint32_t> KeyRing::take() {
  const unsigned r = read_.load(std::memory_order_relaxed);
  if (r == write_.load(std::memory_order_acquire)) return std::nullopt;
  const std::uint32_t code = slots_[r & (kSlots - 1)].load(std::memory_order_relaxed);
  read_.store(r + 1, std::memory_order_release);
  return code;
}

std::optional<std::uint32_t> KeyRing::peek() const {
  const unsigned r = read_.load(std::memory_order_relaxed);
  if (r == write_.load(std::memory_order_acquire)) return std::nullopt;
  return slots_[r & (kSlots - 1)].load(std::memory_order_relaxed);
}

void KeyRing::clear() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

unsigned KeyRing::size() const {
  return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

KeyRing& key_ring() {
  static KeyRing ring;
  return ring;
}

namespace {

std::atomic<unsigned> g_modifiers{0}, g_buttons{0};
std::atomic<int> g_mouse_x{0}, g_mouse_y{0};
std::atomic<bool> g_break{false}, g_typed{false}, g_physical{false};
std::atomic<unsigned> g_break_count{0};
std::atomic<std::uint32_t> g_hot_key{0};
std::atomic<int> g_wanting{0};
unsigned g_break_seen = 0;  // reader thread only

// Replay and typed text: fed from either side, read by the interpreter.
struct Buffers {
  std::mutex mutex;
  std::deque<std::uint32_t> replay, typed;
};
Buffers& buffers() {
  static Buffers b;
  return b;
}

std::optional<std::uint32_t> pop(std::deque<std::uint32_t>& q) {
  std::lock_guard lock(buffers().mutex);
  if (q.empty()) return std::nullopt;
  const std::uint32_t v = q.front();
  q.pop_front();
  return v;
}

}  // namespace

bool push_key(std::uint32_t code) {
  const bool kept = key_ring().push(code);
  platform::host().wake_input();
  return kept;
}

void key_down(std::uint32_t code) {
  if (code == kCtrlC) {
    // A host that raised the break at once (the terminal's Ctrl-C) queues the key as well.
    if (!break_pending()) request_break();
    // Ctrl-C stays out of the ring, so the wake that push_key would give has to be made here.
    platform::host().wake_input();
    return;
  }
  if (code_of(code) == 0) return;
  g_typed = true;
  g_physical = true;
  push_key(g_hot_key != 0 && code == g_hot_key ? kGlobalHotKey : code);
}

void set_hot_key(std::uint32_t code) { g_hot_key = code; }

void replay_keys(std::initializer_list<std::uint32_t> codes) {
  std::lock_guard lock(buffers().mutex);
  for (std::uint32_t c : codes)
    if (c != 0) buffers().replay.push_back(c);
}

void replay_text(std::string_view text) {
  std::lock_guard lock(buffers().mutex);
  for (unsigned char c : text)
    if (c != 0) buffers().replay.push_back(c);
}

std::optional<std::uint32_t> take_replayed() {
  auto v = pop(buffers().replay);
  // Values above 10000 carry a Unicode character: 10345 becomes character 345, ř, with the Unicode
  // flag.
  if (v && *v > 10000) return kUnicodeFlag | (*v - 10000);
  return v;
}

bool replay_pending() {
  std::lock_guard lock(buffers().mutex);
  return !buffers().replay.empty();
}

void clear_replay() {
  std::lock_guard lock(buffers().mutex);
  buffers().replay.clear();
  buffers().typed.clear();
}

// A zero byte followed by 59 queues 256 + 59 = 315, which is kF1; a zero at the very end has no
// partner and is dropped.
void type_text(std::string_view text) {
  std::lock_guard lock(buffers().mutex);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A zero byte: the next byte is a key code less 256.
    if (c == 0 && i + 1 < text.size()) buffers().typed.push_back(256 + static_cast<unsigned char>(text[++i]));
    else if (c != 0) buffers().typed.push_back(c);
  }
}

std::optional<std::uint32_t> take_typed() { return pop(buffers().typed); }

void set_modifier_state(unsigned word) { g_modifiers = word; }
unsigned modifier_state() { return g_modifiers; }
void set_mouse_buttons(unsigned word) { g_buttons = word; }
unsigned mouse_buttons() { return g_buttons; }
void set_mouse_position(int x, int y) {
  g_mouse_x = x;
  g_mouse_y = y;
}
void mouse_position(int& x, int& y) {
  x = g_mouse_x;
  y = g_mouse_y;
}

// One break serves two consumers: break_requested clears the flag, while the reader compares the
// count, so neither takes it away from the other.
void request_break() {
  g_break = true;
  ++g_break_count;
}
bool break_requested() { return g_break.exchange(false); }
bool break_pending() { return g_break; }

// Several breaks since the last call are reported once, as only the newest count is remembered.
// g_break_seen is not atomic, so calls must stay on one thread.
bool take_break_for_reader() {
  const unsigned n = g_break_count;
  if (n == g_break_seen) return false;
  g_break_seen = n;
  return true;
}

// A count rather than a flag, so nested or overlapping guards keep reader_wants_key true until the
// last one ends.
ReaderWantsKey::ReaderWantsKey() { ++g_wanting; }
ReaderWantsKey::~ReaderWantsKey() { --g_wanting; }
bool reader_wants_key() { return g_wanting > 0; }

bool take_typed_flag() { return g_typed.exchange(false); }
// Nothing resets this flag: once a key other than Ctrl-C has come through key_down it stays true,
// unlike the typed flag, which is cleared by reading it.
bool physical_key_used() { return g_physical; }

}  // namespace telun::input
