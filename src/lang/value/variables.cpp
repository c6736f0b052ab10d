// variables.cpp — the packed variable area: entry sizes, lookup with its cache, stores
// that move the tail, scope levels and the moves of .global and .export.
#include "lang/value/variables.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/letters.h"
#include "lang/value/system_vars.h"
#include "platform/os/text.h"
#include "shell/memory_blocks.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Keeps variables as back-to-back entries in one byte vector, so a walk steps from entry to entry
// by computed size and stops at a size of 0. A lookup tries recent positions first, then the
// current level, then the exposed parts of outer levels, and last the system entries for `$`
// names. A store overwrites an entry or shifts everything behind it, after which level boundaries
// and cached positions must move by the same amount. Such a move takes a new generation number,
// which makes positions held in a VarSlot stale; closing a level can bring the old number back.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Values start at arbitrary offsets in the packed bytes, so memcpy stands in for an unaligned
// 32-bit read.
std::uint32_t get32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Size of the entry at p (0 when its type or sizes make no sense, within limit bytes).
std::uint32_t size_of_entry(const std::uint8_t* p, std::size_t limit) {
  if (limit < 3) return 0;
  const std::uint32_t n = p[0];
  // The end mark has a name length of 0 and so gives size 0; otherwise the name and the type byte
  // must lie inside the limit before they are read.
  if (n == 0 || n + 2 > limit) return 0;
  const std::uint8_t type = p[1 + n];
  const std::uint8_t* v = p + 2 + n;
  const std::size_t rest = limit - n - 2;
  const std::uint32_t nsize = static_cast<std::uint32_t>(number_format().size());
  // Checks only the length bytes that are about to be read. The size returned may still run past
  // limit, so entries_valid compares it with the rest once more.
  auto need = [&](std::size_t bytes) { return rest >= bytes; };
  switch (type) {
    case 0: return n + 3;
    case 1:
      if (!need(1)) return 0;
      if (v[0] & 0x80) {
        if (!need(2)) return 0;
        // The 4 covers the name length, the type and two length bytes: a one-letter name with 0x81
        // 0x2C (300 bytes of text) takes 1 + 4 + 300 = 305.
        return n + 4 + (((v[0] & 0x7F) << 8) | v[1]);
      }
      if (!need(v[0] + 2u)) return 0;
      // The capacity byte stands right behind the text, and the reserve counts towards the size: n
      // = 1, L = 3, K = 5 gives 1 + 4 + 5 = 10.
      return n + 4 + v[1 + v[0]];
    case 2: return n + 2 + nsize;
    case 3: return need(8) ? n + 2 + get32(v + 4) : 0;
    case 4: return need(2) ? n + 2 + get16(v) : 0;
    case 5: return need(1) ? n + 4 + v[0] : 0;
    case 6: return n + 2 + static_cast<std::uint32_t>(kFileRecordSize);
    case 7: return n + 99;
    case 8: return need(12) ? n + 98 + get32(v + 8) : 0;
    case 9: return n + 98 + nsize;
    default: return 0;
  }
}

}  // namespace

VariableArea::VariableArea(std::size_t capacity) : bytes_(capacity, 0) { reset(); }

// Level 0 is opened at position 0 before the system variables are created, since storing needs a
// current level. Its boundaries then move to the end of those variables, which leaves them outside
// every level. system_end_ stays 0 until they exist, so the fixed-size rule in replace_at holds
// only from then on.
void VariableArea::reset() {
  std::fill(bytes_.begin(), bytes_.end(), 0);
  end_ = 0;
  level_start_.clear();
  exposed_end_.clear();
  marks_.clear();
  cache_count_ = 0;
  touch();
  global_stores_ = false;
  system_end_ = 0;
  system_pos_.fill(kNone);
  level_start_.push_back(0);
  exposed_end_.push_back(0);
  create_system_variables(*this);
  system_end_ = end_;
  level_start_[0] = exposed_end_[0] = end_;
  cache_count_ = 0;
  touch();
}

std::uint32_t VariableArea::entry_size(std::uint32_t entry) const {
  return size_of_entry(&bytes_[entry], end_ - entry);
}

std::uint32_t VariableArea::level_end(int level) const {
  return level + 1 < static_cast<int>(level_start_.size()) ? level_start_[level + 1] : end_;
}

// The view points into the area itself, so use or copy it before a store can move or overwrite the
// bytes.
std::string_view VariableArea::string_at(std::uint32_t value) const {
  const std::uint8_t* v = &bytes_[value];
  if (v[0] & 0x80) return {reinterpret_cast<const char*>(v + 2), static_cast<std::size_t>(((v[0] & 0x7F) << 8) | v[1])};
  return {reinterpret_cast<const char*>(v + 1), v[0]};
}

// Walks the entries of [from, to) and returns the first with that name. The entry at
// system_pos_[sv_wxx] is passed over even when its name matches, and an entry without a readable
// size ends the walk with kNone.
std::uint32_t VariableArea::scan(std::uint32_t from, std::uint32_t to, std::string_view name) const {
  const std::size_t n = name.size();
  for (std::uint32_t p = from; p < to;) {
    if (bytes_[p] == n && std::memcmp(&bytes_[p + 1], name.data(), n) == 0 && p != system_pos_[sv_wxx]) return p;
    const std::uint32_t s = entry_size(p);
    if (s == 0) break;
    p += s;
  }
  return kNone;
}

// Moves the entry to the front and slides the ones before it back by one: A, B, C becomes C, A, B
// after C is remembered. A new entry takes a free place or, with the cache full, pushes out the
// last one.
void VariableArea::remember(std::uint32_t entry) {
  std::size_t i = 0;
  while (i < cache_count_ && cache_[i] != entry) ++i;
  if (i == cache_count_) {
    if (cache_count_ < kLookupCacheSize) ++cache_count_;
    i = cache_count_ - 1;
  }
  for (; i > 0; --i) cache_[i] = cache_[i - 1];
  cache_[0] = entry;
}

// Follows a reference to the entry it names, looking only in the slice of the level stored with
// it, local part included. An unbound reference, a level that is no longer open or a missing
// target gives found = false; the depth limit ends references that lead back to each other.
Lookup VariableArea::resolve(std::uint32_t entry, int depth) {
  Lookup r;
  const std::uint32_t n = bytes_[entry];
  const VarType type = static_cast<VarType>(bytes_[entry + 1 + n]);
  const std::uint32_t value = entry + 2 + n;
  if (type == VarType::reference) {
    const std::uint32_t m = bytes_[value];
    const int level = bytes_[value + 1 + m];
    if (m == 0 || depth > 8 || level > this->level()) return r;
    const std::string_view target(reinterpret_cast<const char*>(&bytes_[value + 1]), m);
    const std::uint32_t e = scan(level_start_[level], level_end(level), target);
    if (e == kNone) return r;
    return resolve(e, depth + 1);
  }
  r.found = true;
  r.entry = entry;
  r.value = value;
  r.type = type;
  return r;
}

// A cache hit is judged by name alone, so the cache must be emptied whenever a level opens or
// closes. A new local that hides an outer variable is still found first, because write_entry puts
// it in front of the older position.
std::uint32_t VariableArea::locate(std::string_view name) {
  const std::size_t n = name.size();
  for (std::size_t i = 0; i < cache_count_; ++i) {
    const std::uint32_t p = cache_[i];
    if (bytes_[p] == n && std::memcmp(&bytes_[p + 1], name.data(), n) == 0) {
      if (i != 0) remember(p);
      return p;
    }
  }
  const int cur = level();
  std::uint32_t e = scan(level_start_[cur], end_, name);
  // Outer levels are searched from the nearest outwards and only in their exposed part; their
  // locals stay hidden from the called level.
  for (int l = cur - 1; e == kNone && l >= 0; --l) e = scan(level_start_[l], exposed_end_[l], name);
  if (e == kNone && !name.empty() && name[0] == '$') e = scan(0, system_end_, name);
  if (e != kNone) remember(e);
  return e;
}

Lookup VariableArea::find_plain(std::string_view name) {
  const std::uint32_t e = locate(name);
  if (e == kNone) return {};
  return resolve(e, 0);
}

// Shared: one counter for the areas of every thread, so a slot filled from one area never
// matches another; atomic, as threads change their areas at once.
std::atomic<std::uint64_t> g_generations{0};

// The added 1 keeps the generation from being 0, the mark of an empty slot. Relaxed order is
// enough because the counter only has to give distinct numbers.
void VariableArea::touch() {
  generation_ = g_generations.fetch_add(1, std::memory_order_relaxed) + 1;
  for (auto& m : marks_) m.clean = false;
}

// Level starts ascend, so the walk can stop at the first level that starts at or before pos. With
// levels 0, 1, 2 starting at 100, 400 and 700, a change at 450 clears the mark of level 2 and
// leaves that of level 1.
void VariableArea::touch_at(std::uint32_t pos) {
  generation_ = g_generations.fetch_add(1, std::memory_order_relaxed) + 1;
  for (int l = level(); l > 0 && level_start_[l] > pos; --l) marks_[l - 1].clean = false;
}

void VariableArea::store_string(std::string_view name, std::string_view text, VarSlot& slot) {
  // A short text into a short string's capacity: the entry keeps its size and place.
  if (slot.generation == generation_ && slot.type == VarType::string && text.size() <= kShortStringMax) {
    std::uint8_t* v = &bytes_[slot.value];
    if (!(v[0] & 0x80)) {
      // Read the capacity before writing the text, whose new length moves this byte. With K = 5,
      // the bytes 3 a b c 5 0 0 become 4 a b c d 5 0 for "abcd", still seven in all.
      const std::uint8_t capacity = v[1 + v[0]];
      if (text.size() <= capacity) {
        v[0] = static_cast<std::uint8_t>(text.size());
        std::memcpy(v + 1, text.data(), text.size());
        v[1 + text.size()] = capacity;
        std::memset(v + 2 + text.size(), 0, capacity - text.size());
        if (on_store) on_store(name);
        return;
      }
    }
  }
  store_string(name, text);
  fill_slot(name, slot);
}

// System entries are kept out of slots because find() refreshes them on each lookup, and a valid
// slot would skip that step.
void VariableArea::fill_slot(std::string_view name, VarSlot& slot) {
  const Lookup r = find_plain(name);
  if (!r.found || r.entry < system_end_ || !slot_kept(r.type)) {
    slot.generation = 0;
    return;
  }
  slot = {generation_, r.entry, r.value, r.type};
}

Lookup VariableArea::find_and_fill(std::string_view name, VarSlot& slot) {
  const Lookup r = find(name);
  if (r.found && r.entry >= system_end_ && slot_kept(r.type))
    slot = {generation_, r.entry, r.value, r.type};
  else
    slot.generation = 0;
  return r;
}

// A system variable is refreshed before its position is handed out, so the caller reads its
// current value. Computed `$` names are tried only when no entry was found.
Lookup VariableArea::find(std::string_view name) {
  Lookup r = find_plain(name);
  if (r.found) {
    if (r.entry < system_end_) refresh_system_variable(*this, r.entry);
    return r;
  }
  if (!name.empty() && name[0] == '$') {
    if (auto c = computed_variable(*this, name)) return *c;
  }
  return r;
}

int VariableArea::level_of(std::uint32_t pos) const {
  int l = level();
  while (l > 0 && pos < level_start_[l]) --l;
  return l;
}

// --- storing ---

void VariableArea::shift_tail(std::uint32_t pos, std::int64_t delta) {
  if (delta == 0) return;
  // The extra 1 is for the end mark, which moves along with the tail. area_full raises an error
  // and does not come back, so nothing is moved when room is short.
  if (static_cast<std::int64_t>(end_) + delta + 1 > static_cast<std::int64_t>(bytes_.size())) area_full();
  std::memmove(&bytes_[pos + delta], &bytes_[pos], end_ + 1 - pos);
  end_ = static_cast<std::uint32_t>(end_ + delta);
  // Clears what the shortened area left behind its new end mark: with the end going from 100 to
  // 90, bytes 91 to 100 are zeroed.
  if (delta < 0) std::memset(&bytes_[end_ + 1], 0, static_cast<std::size_t>(-delta));
}

// The block number stays in the entry after its block is freed, so the caller has to overwrite or
// drop the entry, or the same number would be freed again.
void VariableArea::release_blocks(std::uint32_t entry) {
  const std::uint32_t n = bytes_[entry];
  const VarType type = static_cast<VarType>(bytes_[entry + 1 + n]);
  const std::uint8_t* v = &bytes_[entry + 2 + n];
  if (type == VarType::file) mem::free_block(get16(v + kFileBufferBlockOffset));
  else if (type == VarType::binding || type == VarType::binding_data || type == VarType::binding_number)
    mem::free_block(static_cast<int>(get32(v + 4)));
}

void VariableArea::release_range(std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t p = from; p < to;) {
    const std::uint32_t s = entry_size(p);
    if (s == 0) break;
    release_blocks(p);
    p += s;
  }
}

void VariableArea::replace_at(std::uint32_t entry, std::string_view name, VarType type, std::string_view value) {
  const std::uint32_t old_size = entry_size(entry);
  const std::uint32_t new_size = static_cast<std::uint32_t>(name.size() + 2 + value.size());
  // A system entry must keep its size, because level 0 and all later positions are laid out behind
  // it. The error comes before anything in the area has changed.
  if (new_size != old_size && entry < system_end_) raise_error(kErrSystemSize, std::string(name));
  const VarType old_type = entry_type(entry);
  if (old_type == VarType::file || old_type >= VarType::binding) release_blocks(entry);
  // A store of the same size and type leaves the generation alone, so slots stay good across plain
  // assignments. A rewritten reference counts as a change even at equal size, since the name may
  // now lead elsewhere.
  if (new_size != old_size || old_type != type || type == VarType::reference) touch_at(entry);
  if (new_size != old_size) {
    const std::uint32_t pos = entry + old_size;
    const std::int64_t delta = static_cast<std::int64_t>(new_size) - old_size;
    shift_tail(pos, delta);
    // A boundary at the old end of the entry has to move too: when an entry at 20..30 grows by 4,
    // a level starting at 30 starts at 34.
    for (auto& b : level_start_) if (b >= pos) b = static_cast<std::uint32_t>(b + delta);
    for (auto& b : exposed_end_) if (b >= pos) b = static_cast<std::uint32_t>(b + delta);
    for (std::size_t i = 0; i < cache_count_; ++i) if (cache_[i] >= pos) cache_[i] = static_cast<std::uint32_t>(cache_[i] + delta);
  }
  bytes_[entry + 1 + name.size()] = static_cast<std::uint8_t>(type);
  std::memcpy(&bytes_[entry + 2 + name.size()], value.data(), value.size());
}

// Boundaries equal to pos stay put, so a new entry at the start of an empty level falls inside
// that level. Cached positions equal to pos do move, as the entry that stood there is pushed back.
void VariableArea::insert_at(std::uint32_t pos, std::string_view entry_bytes) {
  touch_at(pos);
  const std::int64_t delta = static_cast<std::int64_t>(entry_bytes.size());
  shift_tail(pos, delta);
  for (auto& b : level_start_) if (b > pos) b = static_cast<std::uint32_t>(b + delta);
  for (auto& b : exposed_end_) if (b > pos) b = static_cast<std::uint32_t>(b + delta);
  for (std::size_t i = 0; i < cache_count_; ++i) if (cache_[i] >= pos) cache_[i] = static_cast<std::uint32_t>(cache_[i] + delta);
  std::memcpy(&bytes_[pos], entry_bytes.data(), entry_bytes.size());
}

void VariableArea::write_entry(std::string_view name, VarType type, std::string_view value) {
  // Small entries (parameters, numbers, short texts) are put together in place.
  char small[64];
  std::string large;
  const std::size_t size = name.size() + 2 + value.size();
  char* bytes = small;
  if (size > sizeof small) {
    large.resize(size);
    bytes = large.data();
  }
  bytes[0] = static_cast<char>(name.size());
  std::memcpy(bytes + 1, name.data(), name.size());
  bytes[1 + name.size()] = static_cast<char>(type);
  if (!value.empty()) std::memcpy(bytes + 2 + name.size(), value.data(), value.size());
  const std::string_view entry(bytes, size);
  const int cur = level();
  // With global stores on, the entry goes between the exposed and the local part, and the locals
  // behind it are pushed back.
  const std::uint32_t pos = global_stores_ ? exposed_end_[cur] : end_;
  insert_at(pos, entry);
  // insert_at leaves a boundary equal to pos where it was, so the exposed part is extended over
  // the new entry here.
  if (global_stores_) exposed_end_[cur] += static_cast<std::uint32_t>(entry.size());
  remember(pos);
}

namespace {

// The value bytes of a string, keeping the capacity that the old entry offers.
std::string string_value(std::string_view text, std::uint32_t old_capacity) {
  std::string v;
  if (text.size() > kShortStringMax) {
    if (text.size() > kLongStringMax)
      raise_error(kErrOverflow, os::utf8_to_internal("Řetězec delší než 32767 bajtů: ") + std::to_string(text.size()));
    // The length is split over 15 bits, high part first: 300 is written as 0x81 0x2C. The top bit
    // tells this form from the short one, whose length is at most 127.
    v.push_back(static_cast<char>(0x80 | (text.size() >> 8)));
    v.push_back(static_cast<char>(text.size() & 0xFF));
    v.append(text);
    return v;
  }
  // Keeping the old capacity lets a shorter text leave the entry size unchanged: 3 bytes into a
  // capacity of 10 are followed by 7 zero bytes. An old long string offers at most 127.
  const std::size_t cap = std::max<std::size_t>(text.size(), std::min<std::size_t>(old_capacity, kShortStringMax));
  v.push_back(static_cast<char>(text.size()));
  v.append(text);
  v.push_back(static_cast<char>(cap));
  v.append(cap - text.size(), '\0');
  return v;
}

}  // namespace

void VariableArea::store_value(std::string_view name, VarType type, std::string_view value) {
  // The name length is held in one byte, and 0 there would read as the end of the area.
  if (name.empty() || name.size() > 255) raise_error(kErrName, std::string(name));
  std::uint32_t e = locate(name);
  if (e != kNone && entry_type(e) == VarType::reference) {
    // An unbound parameter does not resolve, so e stays at the reference entry and the store turns
    // it into an ordinary variable.
    const Lookup r = resolve(e, 0);
    if (r.found) e = r.entry;
  }
  if (e == kNone) {
    if (type == VarType::string) write_entry(name, type, string_value(value, 0));
    else write_entry(name, type, value);
  } else {
    if (type == VarType::string) {
      // For a short string this gives back its K: name "ab" with capacity 10 makes an entry of 16
      // bytes, and 16 - 2 - 4 = 10.
      const std::uint32_t old_cap = entry_size(e) - static_cast<std::uint32_t>(name.size()) - 4;
      const std::string v = string_value(value, old_cap);
      replace_at(e, name, type, v);
    } else {
      replace_at(e, name, type, value);
    }
    remember(e);
  }
  if (e != kNone && e < system_end_) after_system_store(*this, e);
  if (on_store) on_store(name);
}

void VariableArea::store_local(std::string_view name, VarType type, std::string_view value) {
  if (name.empty() || name.size() > 255) raise_error(kErrName, std::string(name));
  // Only the current level is searched and a reference is not followed, so storing over an unbound
  // parameter replaces the reference itself.
  const std::uint32_t e = scan(level_start_[level()], end_, name);
  const std::string v = type == VarType::string ? string_value(value, 0) : std::string(value);
  if (e == kNone) write_entry(name, type, v);
  else replace_at(e, name, type, v), remember(e);
  if (on_store) on_store(name);
}

// store_value takes the text of a string; the others their value bytes.
void VariableArea::store_string(std::string_view name, std::string_view text) { store_value(name, VarType::string, text); }

namespace {

// The value bytes of a number in the run's number size, and of a logical.
struct NumberBytes {
  std::uint8_t bytes[20];
  explicit NumberBytes(const Num& num) { encode_bytes(num, bytes); }
  // The view points into this object. A temporary passed straight to a store lives until that call
  // returns, which is long enough.
  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(number_format().size())};
  }
};
std::string_view logical_bytes(bool yes) { return yes ? "y" : "n"; }

}  // namespace

void VariableArea::store_number(std::string_view name, const Num& num) {
  store_value(name, VarType::number, NumberBytes(num).view());
}

void VariableArea::store_logical(std::string_view name, bool yes) {
  store_value(name, VarType::logical, logical_bytes(yes));
}

void VariableArea::store_local(std::string_view name, const Value& value) {
  if (value.is_number()) store_local(name, VarType::number, NumberBytes(value.num).view());
  else if (value.is_string()) store_local(name, VarType::string, value.text);
  else store_local(name, VarType::logical, logical_bytes(value.yes));
}

void VariableArea::store_entry(std::string_view entry) {
  if (entry.size() < 3) raise_error(kErrName);
  const std::size_t n = static_cast<std::uint8_t>(entry[0]);
  if (n == 0 || entry.size() < n + 2) raise_error(kErrName);
  const std::string_view name = entry.substr(1, n);
  const auto type = static_cast<VarType>(entry[1 + n]);
  std::string_view value = entry.substr(2 + n);
  if (type == VarType::string) {
    // The evaluator's string entry carries its text in either form; store keeps capacity.
    const auto* v = reinterpret_cast<const std::uint8_t*>(value.data());
    // Strips the length prefix of either string form, leaving the bare text that store_value
    // expects; substr cuts the length to the bytes that are there.
    if (!value.empty() && (v[0] & 0x80) && value.size() >= 2)
      value = value.substr(2, ((v[0] & 0x7F) << 8) | v[1]);
    else if (!value.empty())
      value = value.substr(1, v[0]);
  }
  store_value(name, type, value);
}

// Looks in the current level alone, so an outer variable of the same name is left in place and
// becomes visible again if it is exposed.
bool VariableArea::remove(std::string_view name) {
  const std::uint32_t e = scan(level_start_[level()], end_, name);
  if (e == kNone) return false;
  const std::uint32_t s = entry_size(e);
  release_blocks(e);
  const std::uint32_t pos = e + s;
  shift_tail(pos, -static_cast<std::int64_t>(s));
  // Only exposed ends need correcting: the entry lies in the last level, so no level starts behind
  // it.
  for (auto& b : exposed_end_) if (b >= pos) b -= s;
  cache_count_ = 0;
  touch_at(e);
  return true;
}

void VariableArea::store_unbound(std::string_view name) {
  // The first byte is an empty name length and the second the level. The view needs its explicit
  // size of 2, as a zero byte comes first.
  const char value[2] = {0, static_cast<char>(level())};
  store_local(name, VarType::reference, {value, 2});
}

// --- scope levels ---

void VariableArea::open_level() {
  // The mark has to hold the generation from before touch_at below takes a new one, and it must be
  // there already, since touch_at reaches marks by level number.
  marks_.push_back({generation_, true});
  level_start_.push_back(end_);
  exposed_end_.push_back(end_);
  cache_count_ = 0;
  // The new level starts exactly at end_, not after it, so its own mark stays clean while the
  // generation changes.
  touch_at(end_);
  global_stores_ = false;
}

void VariableArea::close_level() {
  if (level() == 0) return;
  const std::uint32_t start = level_start_.back();
  // Blocks are freed while the entries can still be read; the clearing that follows also puts the
  // end mark at the start of the slice.
  release_range(start, end_);
  std::memset(&bytes_[start], 0, end_ + 1 - start);
  end_ = start;
  level_start_.pop_back();
  exposed_end_.pop_back();
  cache_count_ = 0;
  const LevelMark mark = marks_.back();
  marks_.pop_back();
  // Slots hold positions and types, not values, so the caller's slots are right again when nothing
  // below the slice moved. If the generation was 7 before the call and 12 at its end, it returns
  // to 7; slots filled inside the level stay stale, as the counter does not repeat their numbers.
  if (mark.clean) generation_ = mark.generation;
  else touch_at(start);
}

void VariableArea::make_global(std::string_view name, bool prefix) {
  const int cur = level();
  bool any = false;
  for (std::uint32_t p = exposed_end_[cur]; p < end_;) {
    const std::uint32_t s = entry_size(p);
    if (s == 0) break;
    const std::string_view en = entry_name(p);
    if (prefix ? en.substr(0, name.size()) == name : en == name) {
      const std::uint32_t t = exposed_end_[cur];
      // Brings the entry in front of the remaining locals and keeps their order. With t = 100 and
      // an entry at 130..140, it lands at 100..110, the others fill 110..140, and the walk goes on
      // at 140.
      std::rotate(&bytes_[t], &bytes_[p], &bytes_[p + s]);
      exposed_end_[cur] += s;
      any = true;
      if (!prefix) break;
    }
    p += s;
  }
  cache_count_ = 0;
  touch();
  // A name that is already exposed is accepted without a change, and a prefix that matches nothing
  // is no error.
  if (!any && !prefix && scan(level_start_[cur], exposed_end_[cur], name) == kNone)
    raise_error(kErrNoSuchVariable, std::string(name));
}

void VariableArea::export_variable(std::string_view name, bool to_exposed) {
  const int cur = level();
  if (cur == 0) raise_error(kErrNoCallingLevel, std::string(name));
  const std::uint32_t e = scan(level_start_[cur], end_, name);
  if (e == kNone) raise_error(kErrNoSuchVariable, std::string(name));
  // The calling level is checked in full, local part included, while levels further out count only
  // with what they expose. These checks come before any byte is moved.
  if (scan(level_start_[cur - 1], level_end(cur - 1), name) != kNone) raise_error(kErrExportExists, std::string(name));
  for (int l = cur - 2; l >= 0; --l)
    if (scan(level_start_[l], exposed_end_[l], name) != kNone) raise_error(kErrExportVisible, std::string(name));
  if (name[0] == '$' && scan(0, system_end_, name) != kNone) raise_error(kErrExportVisible, std::string(name));
  const std::uint32_t s = entry_size(e);
  // The target is either the end of the caller's exposed part or the end of its whole slice, which
  // is where the current level starts.
  const std::uint32_t t = to_exposed ? exposed_end_[cur - 1] : level_start_[cur];
  std::rotate(&bytes_[t], &bytes_[e], &bytes_[e + s]);
  for (int l = 0; l <= cur; ++l) {
    auto shift = [&](std::uint32_t& b, bool at_target) {
      // Entries between t and e slide up by s, and boundaries among them follow: with t = 100, e =
      // 130 and s = 10, an exposed end at 120 becomes 130. Boundaries behind the moved entry stay.
      if ((b > t && b <= e) || (b == t && at_target)) b += s;
    };
    shift(level_start_[l], true);
    shift(exposed_end_[l], !(l == cur - 1 && !to_exposed));
  }
  cache_count_ = 0;
  touch();
}

// --- whole levels ---

std::string_view VariableArea::level_bytes(int level) const {
  // No bytes are copied, so the view holds only until the area changes.
  const std::uint32_t b = level_start_[level];
  return {reinterpret_cast<const char*>(&bytes_[b]), level_end(level) - b};
}

bool VariableArea::entries_valid(std::string_view entries) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(entries.data());
  std::size_t at = 0;
  while (at < entries.size()) {
    const std::uint32_t s = size_of_entry(p + at, entries.size() - at);
    // Both tests are needed, as an entry may have a readable size and still reach past the end of
    // the run. An empty run is valid; one containing an end mark is not.
    if (s == 0 || at + s > entries.size()) return false;
    at += s;
  }
  return true;
}

// Uses the same offsets as release_blocks, so that a later release does not free blocks by numbers
// that came in with the entries.
void VariableArea::forget_blocks(std::string& entries) {
  auto* p = reinterpret_cast<std::uint8_t*>(entries.data());
  for (std::size_t at = 0; at < entries.size();) {
    const std::uint32_t s = size_of_entry(p + at, entries.size() - at);
    if (s == 0) return;
    const std::uint32_t n = p[at];
    const auto type = static_cast<VarType>(p[at + 1 + n]);
    std::uint8_t* v = p + at + 2 + n;
    if (type == VarType::file) std::memset(v + kFileBufferBlockOffset, 0, 2);
    else if (type == VarType::binding || type == VarType::binding_data || type == VarType::binding_number)
      std::memset(v + 4, 0, 4);
    at += s;
  }
}

void VariableArea::replace_level(std::string_view entries, std::uint32_t exposed_size) {
  const int cur = level();
  const std::uint32_t start = level_start_[cur];
  const std::int64_t delta = static_cast<std::int64_t>(entries.size()) - (end_ - start);
  // Room is checked before the old slice is released. The entries must be held outside this slice,
  // which is zeroed before they are copied in.
  if (static_cast<std::int64_t>(end_) + delta + 1 > static_cast<std::int64_t>(bytes_.size())) area_full();
  release_range(start, end_);
  std::memset(&bytes_[start], 0, end_ + 1 - start);
  std::memcpy(&bytes_[start], entries.data(), entries.size());
  end_ = start + static_cast<std::uint32_t>(entries.size());
  bytes_[end_] = 0;
  // exposed_size counts from the start of the slice and is taken as given, so it must fall on an
  // entry boundary within entries.
  exposed_end_[cur] = start + exposed_size;
  cache_count_ = 0;
  touch();
}

// The new entries land behind the current level's locals and are local themselves. If a name is
// already there, scan stops at the earlier entry.
void VariableArea::append_level(std::string_view entries) {
  if (end_ + entries.size() + 1 > bytes_.size()) area_full();
  std::memcpy(&bytes_[end_], entries.data(), entries.size());
  end_ += static_cast<std::uint32_t>(entries.size());
  bytes_[end_] = 0;
  cache_count_ = 0;
  touch();
}

// The list holds byte positions in area order, good until the next store or level change that
// moves entries.
std::vector<std::uint32_t> VariableArea::entries_of_level(int level) const {
  std::vector<std::uint32_t> out;
  for (std::uint32_t p = level_start_[level], e = level_end(level); p < e;) {
    const std::uint32_t s = entry_size(p);
    if (s == 0) break;
    out.push_back(p);
    p += s;
  }
  return out;
}

// Leaves a consistent area before raising, since the error does not return to the store that ran
// out of room: the first kKeptOnOverflow entries stay, the rest are released and cleared, and a
// single empty level 0 starts behind them.
void VariableArea::area_full() {
  std::uint32_t p = 0;
  for (int i = 0; i < kKeptOnOverflow && p < end_; ++i) p += entry_size(p);
  release_range(p, end_);
  std::memset(&bytes_[p], 0, end_ + 1 - p);
  end_ = p;
  // system_end_ must not point past the kept entries, or searches for `$` names would run beyond
  // the end.
  system_end_ = std::min(system_end_, p);
  level_start_.assign(1, p);
  exposed_end_.assign(1, p);
  marks_.clear();
  cache_count_ = 0;
  touch();
  global_stores_ = false;
  raise_error(kErrAreaFull, os::utf8_to_internal("Paměť proměnných přeplněna"));
}

// --- names ---

bool name_start(unsigned char c) { return c == '$' || c == '_' || is_letter(c); }

namespace {

// A field of a table variable, `table.field` (system fields `table.#cv`): the name goes on
// with the dot and the field's name. A word closed by another dot is an operator (`.and.`).
std::size_t read_field_qualifier(std::string_view text, std::size_t p, std::string& name) {
  if (p + 1 >= text.size() || text[p] != '.') return p;
  std::size_t q = p + 1;
  if (text[q] == '#') ++q;
  if (q >= text.size() || !is_letter(static_cast<unsigned char>(text[q]))) return p;
  while (q < text.size()) {
    const auto c = static_cast<unsigned char>(text[q]);
    if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '_') break;
    ++q;
  }
  // Returning p unchanged leaves the operator unread: in `a.and.b` the name is just `a`, while
  // `tab.cv+1` gives `tab.cv` and stops at the plus sign.
  if (q < text.size() && text[q] == '.') return p;
  for (std::size_t i = p; i < q; ++i) name.push_back(static_cast<char>(fold_base_lower(static_cast<unsigned char>(text[i]))));
  return q;
}

}  // namespace

std::string read_name(std::string_view text, std::size_t& pos,
                      const std::function<std::int64_t(std::string_view, std::size_t&)>& index_eval) {
  std::size_t p = pos;
  std::string name;
  if (p < text.size() && text[p] == '<') {
    const std::size_t close = os::find_outside_wide(text, '>', p + 1);
    if (close == std::string_view::npos) raise_error(kErrNameEnd, std::string(text.substr(p)));
    // The brackets are dropped and `$` takes their place, so `<abc>` and `$abc` give the same
    // name.
    name.push_back('$');
    for (std::size_t i = p + 1; i < close; ++i) {
      if (os::wide_group_at(text.substr(0, close), i)) {
        name.append(text.substr(i, os::kWideGroupSize));  // a wide character stays as it is
        // One less than the group size, because the loop adds the last step itself.
        i += os::kWideGroupSize - 1;
      } else {
        name.push_back(static_cast<char>(fold_lower(static_cast<unsigned char>(text[i]))));
      }
    }
    p = close + 1;
  } else {
    if (p >= text.size() || !name_start(static_cast<unsigned char>(text[p]))) raise_error(kErrName, std::string(text.substr(p, 20)));
    name.push_back(static_cast<char>(fold_base_lower(static_cast<unsigned char>(text[p++]))));
    for (; p < text.size(); ++p) {
      const auto c = static_cast<unsigned char>(text[p]);
      if (is_letter(c) || (c >= '0' && c <= '9') || c == '_' || (c == '$' && name.size() == 1))
        name.push_back(static_cast<char>(fold_base_lower(c)));
      else
        break;
    }
    p = read_field_qualifier(text, p, name);
  }
  // Without index_eval the brace is left unread and pos ends in front of it, so the caller can
  // deal with the indices.
  if (p < text.size() && text[p] == '{' && index_eval) {
    ++p;
    for (;;) {
      const std::int64_t index = index_eval(text, p);
      char digits[24];
      // Three digits are a minimum, not a limit: a{1,12} becomes a001012, while an index of 1000
      // takes four. The buffer holds any 64-bit value with its sign and closing zero.
      std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(index));
      name += digits;
      while (p < text.size() && text[p] == ' ') ++p;
      if (p < text.size() && text[p] == ',') { ++p; continue; }
      if (p < text.size() && text[p] == '}') { ++p; break; }
      raise_error(kErrParenthesis, std::string(text.substr(pos)));
    }
  }
  // Checked after the indices are appended, as they count towards the length that an entry can
  // hold.
  if (name.size() > 255) raise_error(kErrName, name.substr(0, 40));
  // The caller's position moves only once the whole name has been read; every error above leaves
  // it untouched.
  pos = p;
  return name;
}

}  // namespace telun::lang
