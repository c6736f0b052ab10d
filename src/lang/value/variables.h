// variables.h — the variable area: one packed byte area of variable entries, scope levels
// as slices with an exposed and a local part, the 9-entry lookup cache, and storing.
//
// Entry: name length n (1..255), n lower-case name bytes, type byte, value (layouts by type
// below). A name length of 0 ends the area. Positions are byte offsets: the area moves.
//   0 logical  'y' / 'n'
//   1 string   short: L (0..127), text, capacity K, K-L reserve; long: 0x80|len>>8, len&255, text
//   2 number   number_format().size() bytes
//   3 array    4 header bytes, 32-bit total length B (header and length included), elements
//   4 binary   16-bit length B (these two bytes included), B-2 bytes
//   5 reference name length m, m bytes, scope level byte (m = 0: unbound parameter)
//   6 file     296-byte open-file record (16-bit buffer block number at offset 34)
//   7 binding  96-byte descriptor (32-bit block number at offset 4) and one byte
//   8 binding with data: 96-byte descriptor (32-bit data length D at offset 8), D bytes
//   9 binding with number: 96-byte descriptor and a number
// The 24 system variables lead the area (system_vars.h); level 0 starts after them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/value/number.h"
#include "lang/value/value.h"

namespace telun::lang {

enum class VarType : std::uint8_t {
  logical = 0, string = 1, number = 2, array = 3, binary = 4,
  reference = 5, file = 6, binding = 7, binding_data = 8, binding_number = 9,
};

inline constexpr std::size_t kFileRecordSize = 296;
inline constexpr std::size_t kFileBufferBlockOffset = 34;
inline constexpr std::size_t kBindingSize = 96;
inline constexpr std::size_t kShortStringMax = 127;
inline constexpr std::size_t kLongStringMax = 32767;
inline constexpr std::size_t kLookupCacheSize = 9;
inline constexpr std::size_t kDefaultAreaSize = 1 << 20;

struct Lookup {
  bool found = false;
  std::uint32_t entry = 0;     // position of the entry (the referenced one for references)
  std::uint32_t value = 0;     // position of its value
  VarType type = VarType::logical;
};

// Where a name was last found: a number, logical or string value position that stays valid
// while the area's generation is unchanged. Kept by the evaluators per variable reference.
inline bool slot_kept(VarType type) {
  return type == VarType::number || type == VarType::logical || type == VarType::string;
}
struct VarSlot {
  std::uint64_t generation = 0;  // 0: empty
  std::uint32_t entry = 0;
  std::uint32_t value = 0;
  VarType type = VarType::logical;
};

class VariableArea {
 public:
  explicit VariableArea(std::size_t capacity = kDefaultAreaSize);

  // Empties the area and creates the system variables from their template.
  void reset();

  // --- Lookup (name already folded, as read_name() gives it) ---
  Lookup find(std::string_view name);
  // Without the system variable fallback and computed names.
  Lookup find_plain(std::string_view name);
  // find() through a slot: while slot.generation == generation() the slot's position is the
  // answer (only plain number, logical and string entries outside the system part are kept
  // there).
  Lookup find(std::string_view name, VarSlot& slot) {
    if (slot.generation == generation_) return {true, slot.entry, slot.value, slot.type};
    return find_and_fill(name, slot);
  }

  // Bumped by every change that can move an entry or change what a name finds: new and
  // removed entries, size or type changes, references rewritten, levels opened, closed or
  // replaced, .global and .export moves. Code that edits entries through data() in any of
  // these ways must call touch().
  // Closing a .call level whose run changed nothing below its slice brings back the
  // generation of its opening, so the caller's slots stay good across the call.
  std::uint64_t generation() const { return generation_; }
  void touch();

  // --- Reading values at a value position ---
  Num number_at(std::uint32_t value) const { return decode_bytes(&bytes_[value]); }
  std::string_view string_at(std::uint32_t value) const;
  bool logical_at(std::uint32_t value) const { return bytes_[value] == 'y'; }

  // --- Storing (into the visible entry of that name, else a new one in the current level) ---
  void store_number(std::string_view name, const Num& num);
  void store_string(std::string_view name, std::string_view text);
  void store_logical(std::string_view name, bool yes);
  // Any type from its value bytes (the layout of the type above).
  void store_value(std::string_view name, VarType type, std::string_view value_bytes);
  // Into the current level only (a new local even when an outer one is visible): .call
  // parameters.
  void store_local(std::string_view name, VarType type, std::string_view value_bytes);
  // The same for a number, text or logical value (a .call parameter bound to its argument).
  void store_local(std::string_view name, const Value& value);
  // A complete entry as the evaluator builds it (name length, name, type, value).
  void store_entry(std::string_view entry);
  // A fast path for the interpreter: overwrite a number value in place (same size).
  void set_number_at(std::uint32_t value, const Num& num) { encode_bytes(num, &bytes_[value]); }
  // A number through a slot that is still valid, when it is a plain 64-bit number (the binary
  // format): value × 10^-places. False: look the name up.
  bool slot_scaled(const VarSlot& slot, std::int64_t& value, int& places) const {
    return number_slot_current(slot) && number_format().binary() && scaled_at(slot.value, value, places);
  }
  // Whether a slot still holds a number's place.
  bool number_slot_current(const VarSlot& slot) const {
    return slot.generation == generation_ && slot.type == VarType::number;
  }
  // The number at a value position as value × 10^-places when it is a plain 64-bit number;
  // for the binary format only (the caller has checked it).
  bool scaled_at(std::uint32_t at, std::int64_t& value, int& places) const {
    std::int32_t tag;
    std::memcpy(&tag, &bytes_[at + 8], 4);
    if (tag < 0 || tag > kMaxPlaces) return false;
    std::memcpy(&value, &bytes_[at], 8);
    places = tag;
    return value != INT64_MIN;
  }
  // Writes value × 10^-places at a number's value position (binary format only).
  void put_scaled_at(std::uint32_t at, std::int64_t value, int places) {
    const std::int32_t tag = places;
    std::uint8_t* p = &bytes_[at];
    std::memcpy(p, &value, 8);
    std::memcpy(p + 8, &tag, 4);
  }
  // Adds delta to the number at a value position in place when it is a 64-bit number whose
  // sum stays one (the binary format, exact arithmetic); false: nothing changed, use the exact
  // rules.
  bool step_number_at(std::uint32_t value, int delta) {
    if (!number_format().binary() || number_format().floating) return false;
    std::int64_t v;
    std::int32_t tag;
    std::memcpy(&v, &bytes_[value], 8);
    std::memcpy(&tag, &bytes_[value + 8], 4);
    if (tag < 0 || tag > 18) return false;
    std::int64_t unit = 1;
    for (int i = 0; i < tag; ++i) unit *= 10;
    if (__builtin_add_overflow(v, delta * unit, &v) || !fits_fast(v)) return false;
    std::memcpy(&bytes_[value], &v, 8);
    return true;
  }
  // store_number through a slot (as find(name, slot)); refills the slot when it was stale.
  void store_number(std::string_view name, const Num& num, VarSlot& slot) {
    if (slot.generation == generation_ && slot.type == VarType::number) {
      encode_bytes(num, &bytes_[slot.value]);
      if (on_store) on_store(name);
      return;
    }
    store_number(name, num);
    fill_slot(name, slot);
  }
  // store_string through a slot: a short text that fits the string's capacity is written in
  // place; otherwise the name is stored and the slot filled again.
  void store_string(std::string_view name, std::string_view text, VarSlot& slot);
  // The same for the scaled decimal value × 10^-places (places 0..59).
  void store_scaled(std::string_view name, std::int64_t value, int places, VarSlot& slot) {
    if (store_scaled_in_slot(slot, value, places)) {
      if (on_store) on_store(name);
      return;
    }
    store_number(name, Num::scaled_value(value, places), slot);
  }
  // The same straight into a slot that is still good, without the watch hook; false:
  // nothing stored (store through the name).
  bool store_scaled_in_slot(const VarSlot& slot, std::int64_t value, int places) {
    if (!number_slot_current(slot) || !number_format().binary()) return false;
    put_scaled_at(slot.value, value, places);
    return true;
  }
  // Removes a variable of the current level (false when it is not there).
  bool remove(std::string_view name);

  // --- Scope levels ---
  int level() const { return static_cast<int>(level_start_.size()) - 1; }
  void open_level();               // .call
  void close_level();              // .end_call / .return: frees the slice
  // .global name / .global prefix* (run-time error 100 when a named variable is missing).
  void make_global(std::string_view name, bool prefix);
  // .export (into the calling level) / .exportg (into its exposed part).
  void export_variable(std::string_view name, bool to_exposed);
  // .bglobal / .eglobal: while on, new variables go into the exposed part.
  void set_global_stores(bool on) { global_stores_ = on; }
  bool global_stores() const { return global_stores_; }
  // Unbound .call parameter: a reference with an empty name in the current level.
  void store_unbound(std::string_view name);

  // Slice of a level: [start, end); exposed part [start, exposed_end).
  std::uint32_t level_begin(int level) const { return level_start_[level]; }
  std::uint32_t level_end(int level) const;
  std::uint32_t exposed_end(int level) const { return exposed_end_[level]; }

  // --- .varsave / .varload support: replace or extend the current level's slice ---
  std::string_view level_bytes(int level) const;
  void replace_level(std::string_view entries, std::uint32_t exposed_size);
  void append_level(std::string_view entries);

  // --- Raw access ---
  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }
  std::uint32_t used() const { return end_; }      // position of the terminating 0
  std::size_t capacity() const { return bytes_.size(); }
  std::uint32_t entry_size(std::uint32_t entry) const;
  std::string_view entry_name(std::uint32_t entry) const {
    return {reinterpret_cast<const char*>(&bytes_[entry + 1]), bytes_[entry]};
  }
  VarType entry_type(std::uint32_t entry) const { return static_cast<VarType>(bytes_[entry + 1 + bytes_[entry]]); }
  // Whether a run of entries is well formed (every type known, every size inside the run).
  static bool entries_valid(std::string_view entries);
  // Clears the memory-block numbers that file records and bindings carry (entries read
  // from a file name blocks of another run, never of this one); entries must be valid.
  static void forget_blocks(std::string& entries);
  // Lengths of the entries of a run (for tests and the debugger's variable list).
  std::vector<std::uint32_t> entries_of_level(int level) const;

  // Position of system variable i (0..23) and the start of level 0.
  std::uint32_t system_position(int i) const { return system_pos_[i]; }
  void set_system_position(int i, std::uint32_t pos) { system_pos_[i] = pos; }

  // Called with the name of every stored variable (the debugger's watch list).
  std::function<void(std::string_view name)> on_store;

 private:
  friend class SystemVariables;
  Lookup find_and_fill(std::string_view name, VarSlot& slot);
  void fill_slot(std::string_view name, VarSlot& slot);
  std::uint32_t locate(std::string_view name);
  std::uint32_t scan(std::uint32_t from, std::uint32_t to, std::string_view name) const;
  Lookup resolve(std::uint32_t entry, int depth);
  void remember(std::uint32_t entry);
  int level_of(std::uint32_t pos) const;
  bool visible(std::uint32_t entry) const;
  // Makes room (delta > 0) or closes a gap (delta < 0) at pos; shifts later boundaries.
  void shift_tail(std::uint32_t pos, std::int64_t delta);
  void write_entry(std::string_view name, VarType type, std::string_view value);
  void replace_at(std::uint32_t entry, std::string_view name, VarType type, std::string_view value);
  void insert_at(std::uint32_t pos, std::string_view entry_bytes);
  void release_blocks(std::uint32_t entry);
  void release_range(std::uint32_t from, std::uint32_t to);
  [[noreturn]] void area_full();
  // touch() for a change at pos: levels whose slice starts after pos lose their clean mark.
  void touch_at(std::uint32_t pos);

  std::vector<std::uint8_t> bytes_;
  std::uint32_t end_ = 0;
  std::uint32_t system_end_ = 0;
  std::vector<std::uint32_t> level_start_;
  std::vector<std::uint32_t> exposed_end_;
  std::array<std::uint32_t, kLookupCacheSize> cache_{};
  std::size_t cache_count_ = 0;
  std::array<std::uint32_t, 24> system_pos_{};
  bool global_stores_ = false;
  std::uint64_t generation_ = 0;
  // Per level above 0: the generation before it was opened, and whether everything before
  // its slice is as it was then.
  struct LevelMark {
    std::uint64_t generation;
    bool clean;
  };
  std::vector<LevelMark> marks_;
};

// Reads a variable name at pos: a letter, `$` or `_` then letters, digits, `_` (and `$`
// second), folded to lower case without accents; or `<any text>` stored with a leading `$`.
// An element name a{i,j} appends each index as three digits; the indices are evaluated
// by index_eval (the value evaluator). Errors 229 (no name) and 230 (no `>`).
std::string read_name(std::string_view text, std::size_t& pos,
                      const std::function<std::int64_t(std::string_view, std::size_t&)>& index_eval = {});
// Whether c may start a name.
bool name_start(unsigned char c);

}  // namespace telun::lang

// variables(): the area of this thread's interpreter context, which holds a VariableArea.
#include "lang/value/interpreter_context.h"
