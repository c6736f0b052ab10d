// attached_index.cpp — index tables of a table: their layout, creation and rebuild, the
// ordered records and their chains, and their maintenance on record changes.
#include "data/attached_index.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "data/container.h"
#include "data/extension_table.h"
#include "data/field_types.h"
#include "data/lock_manager.h"
#include "data/rdf_parser.h"
#include "data/table_settings.h"
#include "platform/os/clock.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Keeps sorted index tables in step with the records of a table. An entry holds the key bytes, a
// chain offset and a record number; the first entries lie in key order and are searched by
// halving, while later ones are appended and chained from the ordered entry they follow.
// IndexMaintainer brackets a record change: before_change locks each affected index and clears its
// consistent flag, after_change alters the entries, sets the flag again and unlocks. An update
// that breaks off therefore leaves the index marked damaged until rebuild. An index inside a
// container can move to the container's end when it lacks room.
constexpr std::uint32_t kRemoved = 0x80000000;  // record number bit of an entry taken out
constexpr std::int64_t kUpdateLockByte = 103;
constexpr std::int64_t kContainerSlotTable = 12;

// Bytes one key part takes in an entry, always even because positions count two-byte words: a text
// part of length 5 takes 6, and one of length 0 takes 2.
std::uint32_t part_bytes(const KeyPart& p) {
  switch (p.type()) {
    case kUnsignedBits:
    case kValueList:
    case kPeriod:
    case kPeriod15:
      return 2;
    case kNumber:
    case kNumber16:
      return p.mode() == kModeWide ? 8 : 4;
    default:
      return (p.length ? p.length : 2u) + ((p.length ? p.length : 2u) & 1u);
  }
}

// For these types the whole two-byte word is copied into the entry, and the offset stays in the
// index key for the comparison. For the other types the offset is used up when the bytes are
// copied.
bool keeps_offset(const KeyPart& p) {
  const int t = p.type();
  return t == kUnsignedBits || t == kValueList || t == kPeriod || t == kPeriod15;
}

// One mutex serves the updates of all indexes in the process. It is recursive because
// before_change can hold several indexes locked on one thread.
std::recursive_mutex& update_mutex() {
  static std::recursive_mutex m;
  return m;
}

void warn(const std::string& text) {
  if (settings().warning) settings().warning(text);
}

}  // namespace

// Packs the key parts one after another. A text part of length 5 followed by a four-byte number
// gives word positions 0 and 3 and a key length of 10.
IndexLayout index_layout(const SortKey& table_key) {
  IndexLayout l;
  l.table_key = table_key;
  for (const KeyPart& p : table_key) {
    KeyPart q = p;
    q.position = std::uint16_t(l.key_length / 2);
    if (!keeps_offset(p)) q.offset = 0;
    l.index_key.push_back(q);
    l.key_length += part_bytes(p);
  }
  return l;
}

// Builds an entry from a table record. Key bytes beyond the record's end stay zero, and so does
// the record number, which the caller must fill in before storing the entry.
std::vector<std::uint8_t> index_key_bytes(const IndexLayout& layout, const std::uint8_t* record,
                                          std::size_t record_length) {
  std::vector<std::uint8_t> out(layout.record_length(), 0);
  std::size_t at = 0;
  for (const KeyPart& p : layout.table_key) {
    const std::uint32_t n = part_bytes(p);
    const std::size_t from = std::size_t(p.position) * 2 + (keeps_offset(p) ? 0 : p.offset);
    for (std::uint32_t k = 0; k < n && from + k < record_length; ++k) out[at + k] = record[from + k];
    at += n;
  }
  put32(&out[layout.key_length], kNoChain);
  return out;
}

std::unique_ptr<AttachedIndex> AttachedIndex::create(TableFile& table, const std::string& index_path,
                                                     const SortKey& key) {
  // Callers must expect null here: a headerless table gets a warning and no index.
  if (table.headerless()) {
    warn("Index jen k newrda");
    return nullptr;
  }
  const IndexLayout layout = index_layout(SortKey(key.begin(), key.begin() + std::min<std::size_t>(key.size(), kMaxKeyParts)));
  const std::uint32_t k = layout.key_length;
  // The definition counts words from 1: with a 10-byte key the chain field starts at word 6 and
  // the record number at word 8.
  Structure s = parse_rdf(std::to_string(layout.record_length() / 2) + " 1\nk 2 1 0 " + std::to_string(k) + " 32 " +
                          std::to_string(k) + " 32\nc 4 " + std::to_string(k / 2 + 1) + " 0 4 32 9 32\nr 4 " +
                          std::to_string(k / 2 + 3) + " 0 4 32 9 32\n$\n");
  s.set_word(hw::kFlags, std::uint16_t(s.flags() | sf::kExtensionTable));
  ExtensionTable ext;
  ext.value = std::uint16_t(k);
  const Structure& base = table.structure();
  for (const KeyPart& p : layout.table_key) {
    ExtensionEntry e;
    for (int f = 0; f < base.field_count(); ++f)
      if (base.field(f).position == p.position) e = extension_entry(base, f, {});
    // The stored key parts are what open later rebuilds the layout from, so they must be encoded
    // from the same parts that gave the key length.
    e.key_part = encode_stored(p);
    if (e.name.empty()) e.name = std::string(12, ' ');
    ext.entries.push_back(e);
  }
  CreateOptions options;
  options.trailer = encode_extension_table(ext);
  // The new file is closed and opened again so that the layout comes from what was stored; rebuild
  // then fills in the entries.
  TableFile::create(index_path, s, options)->close();
  auto index = open(index_path);
  index->rebuild(table);
  return index;
}

// Takes the key layout from the extension table in the file, not from the indexed table. An index
// whose stored lengths disagree with that layout still opens, but consistent() then refuses it.
std::unique_ptr<AttachedIndex> AttachedIndex::open(const std::string& index_path, bool shared) {
  std::unique_ptr<AttachedIndex> index(new AttachedIndex());
  OpenOptions options;
  options.network = shared;
  index->index_ = TableFile::open(index_path, nullptr, options);
  index->path_ = index_path;
  index->shared_ = shared;
  std::string container;
  if (index->index_->kind() == TableKind::container_member) container_member_name(index_path, container, index->member_);
  if (!index->index_->os_file()) raise_error(kErrFileUnreadable, index_path);
  const auto ext = index->index_->extension_table();
  SortKey key;
  if (ext)
    for (const ExtensionEntry& e : ext->entries) key.push_back(decode_stored(e.key_part.data()));
  index->layout_ = index_layout(key);
  // The stored key length is the definition's; 0 marks it damaged.
  if (!ext || ext->value != index->layout_.key_length || index->index_->record_length() != index->layout_.record_length())
    index->layout_.key_length = 0;
  return index;
}

bool AttachedIndex::is_index_table(TableFile& file) {
  if (!(file.structure().flags() & sf::kExtensionTable)) return false;
  const auto ext = file.extension_table();
  if (!ext || ext->entries.empty()) return false;
  SortKey key;
  for (const ExtensionEntry& e : ext->entries) key.push_back(decode_stored(e.key_part.data()));
  // Either length is enough, so an index with a damaged definition is still recognised. With a
  // stored key length of 10, a record length of 18 passes even if the parts add up differently.
  return index_layout(key).record_length() == file.record_length() || ext->value + 8u == file.record_length();
}

AttachedIndex::~AttachedIndex() { unlock_updates(); }

// The header is read anew at each call, because another holder of the file may have changed the
// flag since.
bool AttachedIndex::consistent() {
  if (layout_.key_length == 0) return false;
  index_->read_header();
  return index_->header().flags & tf::kSorted;
}

// The lock is not counted: a second call returns at once, and a single unlock releases it. The
// mutex is taken first, then the byte in the file, which is tried every millisecond until the
// configured wait is over.
void AttachedIndex::lock_updates() {
  if (update_locked_) return;
  update_mutex().lock();
  // A member index locks its slot of the container, which stays put when the member moves.
  os::File* f = index_->os_file();
  // Member 3 locks byte 12 + 4 * 3 = 24; an index in a file of its own locks the fixed byte.
  const std::int64_t at = member_ >= 0 ? kContainerSlotTable + 4 * member_ : kUpdateLockByte;
  const std::int64_t deadline = os::monotonic_ms() + settings().lock_wait_ms;
  while (lock_region(f, at, 1) != 0) {
    if (os::monotonic_ms() > deadline) {
      // The mutex must be given back before raising, as update_locked_ is still false and
      // unlock_updates would do nothing.
      update_mutex().unlock();
      raise_error(kErrRecordLocked, index_->path());
    }
    os::sleep_ms(1);
  }
  update_locked_ = true;
  try {
    // Whoever held the lock before may have moved the member, so its place is looked up only once
    // the lock is held.
    follow_member();
  } catch (const RunError&) {
    unlock_updates();
    throw;
  }
}

// Compares the member's present base with that of the open file and reopens the path when they
// differ.
void AttachedIndex::follow_member() {
  if (member_ < 0) return;
  const ContainerMember m = locate_member(*index_->os_file(), member_, path_);
  if (m.base == index_->base()) return;
  OpenOptions options;
  options.network = shared_;
  auto moved = TableFile::open(path_, nullptr, options);  // opened before the old one closes: the lock stays
  index_->close();
  index_ = std::move(moved);
}

// Tells whether that many records end at or before the next member. With base 4096, data start 512
// and 18-byte entries, 100 records end at 6408. A limit of 0 means nothing bounds the member.
bool AttachedIndex::fits(std::uint32_t records) const {
  if (member_ < 0) return true;
  const std::int64_t limit = member_limit(*index_->os_file(), index_->base());
  return !limit || index_->base() + index_->data_start() + std::int64_t(records) * layout_.record_length() <= limit;
}

// The entries written afresh as a new space of the member at the end of the container.
void AttachedIndex::relocate(std::vector<std::vector<std::uint8_t>> entries) {
  // The space left behind stays marked, so a handle still reading it does not take it for a whole
  // index. The new space is not marked consistent here; that is left to the caller.
  set_consistent(false);
  // Read before the old file is closed, since the new space needs the same key definition.
  const auto ext = index_->extension_table();
  if (!ext) raise_error(kErrIndexInsert, path_);
  CreateOptions options;
  options.network = shared_;
  options.trailer = encode_extension_table(*ext);
  auto moved = TableFile::create(path_, index_->structure(), options);
  index_->close();
  index_ = std::move(moved);
  replace_entries(entries);
  // Room for twice as many entries before the next member put at the end, so that members
  // that block each other move ever less often.
  constexpr std::int64_t kLeastRoom = 256;
  // With 18-byte entries, 300 of them reserve 600 * 18 = 10800 bytes, and 10 of them reserve 512 *
  // 18 = 9216 because of the least room.
  const std::int64_t room = index_->base() + index_->data_start() +
                            2 * std::max<std::int64_t>(std::int64_t(entries.size()), kLeastRoom) * layout_.record_length();
  os::File* f = index_->os_file();
  const std::uint8_t zero = 0;
  // Writing the last byte is enough to grow the file to that size; a file already long enough is
  // left as it is.
  if (f->size() < room && !f->write_at(room - 1, &zero, 1)) raise_error(kErrIndexInsert, path_);
}

// Moves the index only if it starts exactly at `base`, and returns whether it did. The base is
// compared under the lock, because locking may itself have followed the member to a new place.
bool AttachedIndex::move_away_from(std::int64_t base) {
  if (member_ < 0) return false;
  lock_updates();
  try {
    const bool there = index_->base() == base;
    if (there) {
      // A damaged index moves empty: it is rebuilt from the table anyway.
      const bool whole = consistent();
      relocate(whole ? live_entries() : std::vector<std::vector<std::uint8_t>>{});
      if (whole) set_consistent(true);
    }
    unlock_updates();
    return there;
  } catch (const RunError&) {
    unlock_updates();
    throw;
  }
}

// Locks only for a shared index that this object has not locked yet. Inside an update the lock is
// left alone, since releasing it here would end the update's protection early.
template <class Read>
auto AttachedIndex::under_shared_lock(const Read& read) {
  const bool take = shared_ && !update_locked_;
  if (take) lock_updates();
  try {
    auto result = read();
    if (take) unlock_updates();
    return result;
  } catch (const RunError&) {
    if (take) unlock_updates();
    throw;
  }
}

void AttachedIndex::unlock_updates() {
  if (!update_locked_) return;
  unlock_region(index_->os_file(), member_ >= 0 ? kContainerSlotTable + 4 * member_ : kUpdateLockByte, 1);
  update_locked_ = false;
  update_mutex().unlock();
}

// The header is read again under its lock, so that only this flag changes and the counts written
// by others survive.
void AttachedIndex::set_consistent(bool whole) {
  index_->lock_header();
  try {
    index_->read_header();
    TableHeader& h = index_->header_fields();
    h.flags = std::uint16_t(whole ? h.flags | tf::kSorted : h.flags & ~tf::kSorted);
    index_->write_header();
  } catch (const RunError&) {
    index_->unlock_header();
    throw;
  }
  index_->unlock_header();
}

AttachedIndex::Entry AttachedIndex::entry(std::uint32_t r) {
  Entry e{r, std::vector<std::uint8_t>(layout_.record_length())};
  if (index_->read(r, e.bytes.data()) == kRecordMissing) raise_error(kErrIndexInsert, index_->path());
  return e;
}

void AttachedIndex::store(const Entry& e) {
  std::vector<std::uint8_t> bytes = e.bytes;
  index_->write(e.record, bytes.data());
}

std::uint32_t AttachedIndex::append(std::vector<std::uint8_t> bytes) { return index_->append(bytes.data()); }

// Equal keys are ordered by record number, which gives each entry one definite place. The removed
// bit is masked out, so an entry taken out still compares equal to the same entry when it is put
// back.
int AttachedIndex::compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const {
  const int c = compare_records(a.data(), b.data(), layout_.record_length(), layout_.index_key);
  if (c) return c;
  const std::uint32_t x = get32(&a[layout_.key_length + 4]) & ~kRemoved, y = get32(&b[layout_.key_length + 4]) & ~kRemoved;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Counted from the member's start, without its base. With data start 512 and 18-byte entries,
// record 3 lies at 548.
std::uint32_t AttachedIndex::offset_of(std::uint32_t r) const {
  return std::uint32_t(index_->data_start() + std::int64_t(r - 1) * layout_.record_length());
}

// The reverse of offset_of: 548 gives (548 - 512) / 18 + 1 = 3. It returns 0 at the end of a
// chain, and also for an offset that falls between records or beyond the record count.
std::uint32_t AttachedIndex::chain_target(std::uint32_t offset) const {
  const std::int64_t rel = std::int64_t(offset) - index_->data_start();
  if (offset == kNoChain || rel < 0 || rel % layout_.record_length()) return 0;
  const std::uint32_t r = std::uint32_t(rel / layout_.record_length()) + 1;
  return r <= index_->header().record_count ? r : 0;
}

// Finds the last ordered entry not above `bytes`, or 0 if all are above. Among ordered keys A, C,
// F a search for D tries C, then F, and returns 2. Entries marked removed take part, as they still
// hold their place.
std::uint32_t AttachedIndex::ordered_floor(const std::vector<std::uint8_t>& bytes, std::uint32_t* reads) {
  std::uint32_t lo = 1, hi = std::min(index_->header().sorted_prefix, index_->count()) + 1;  // first above
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (reads) ++*reads;
    if (compare(entry(mid).bytes, bytes) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

namespace {
std::uint32_t chain_of(const std::vector<std::uint8_t>& bytes, std::uint32_t k) { return get32(&bytes[k]); }
std::uint32_t record_of(const std::vector<std::uint8_t>& bytes, std::uint32_t k) { return get32(&bytes[k + 4]); }
}  // namespace

void AttachedIndex::insert(std::vector<std::uint8_t> bytes) {
  const std::uint32_t k = layout_.key_length;
  // With no ordered part there is nothing to chain from, so the appended entry becomes the ordered
  // part itself.
  if (index_->header().sorted_prefix == 0 || index_->count() == 0) {
    const std::uint32_t r = append(bytes);
    index_->lock_header();
    index_->read_header();
    index_->header_fields().sorted_prefix = r;
    index_->write_header();
    index_->unlock_header();
    return;
  }
  const std::uint32_t floor = ordered_floor(bytes);
  if (floor == 0) {
    // Below every ordered record: the first one moves to the end, chained from the new first.
    Entry first = entry(1);
    // The copy keeps its own chain, so the order becomes new entry, old first, then the old chain.
    // It is appended before record 1 is overwritten, or the old first entry would be lost.
    const std::uint32_t moved = append(first.bytes);
    put32(&bytes[k], offset_of(moved));
    store({1, bytes});
    return;
  }
  Entry cur = entry(floor);
  // Follows the chain to the last entry not above the new one. The step count ends the walk if a
  // damaged chain loops.
  for (std::uint32_t steps = 0;; ++steps) {
    if (compare(cur.bytes, bytes) == 0) {
      // The same key of the same record: taken back if it was taken out.
      put32(&cur.bytes[k + 4], record_of(cur.bytes, k) & ~kRemoved);
      store(cur);
      return;
    }
    const std::uint32_t next = chain_target(chain_of(cur.bytes, k));
    if (!next || steps > index_->count()) break;
    Entry n = entry(next);
    if (compare(n.bytes, bytes) > 0) break;
    cur = std::move(n);
  }
  // The new entry takes over the rest of the chain before its predecessor points to it. Until that
  // last store the old chain is intact and merely lacks the new entry.
  put32(&bytes[k], chain_of(cur.bytes, k));
  const std::uint32_t added = append(bytes);
  put32(&cur.bytes[k], offset_of(added));
  store(cur);
}

// `bytes` must carry the record number, as it tells entries of equal key apart. An entry that
// cannot be found raises an error.
void AttachedIndex::remove(const std::vector<std::uint8_t>& bytes) {
  const std::uint32_t k = layout_.key_length;
  const std::uint32_t floor = ordered_floor(bytes);
  if (floor == 0) raise_error(kErrIndexInsert, index_->path());
  Entry cur = entry(floor);
  // An ordered entry is only marked, never unlinked: the search by halving needs it in place, and
  // its chain hangs from it.
  if (compare(cur.bytes, bytes) == 0 && !(record_of(cur.bytes, k) & kRemoved)) {
    put32(&cur.bytes[k + 4], record_of(cur.bytes, k) | kRemoved);
    store(cur);
    return;
  }
  for (std::uint32_t steps = 0; steps <= index_->count(); ++steps) {
    const std::uint32_t next = chain_target(chain_of(cur.bytes, k));
    if (!next) break;
    Entry n = entry(next);
    const int c = compare(n.bytes, bytes);
    if (c > 0) break;
    if (c == 0 && !(record_of(n.bytes, k) & kRemoved)) {
      // A chained entry is bypassed by its predecessor and then marked; its record stays in the
      // file until the entries are next written afresh.
      put32(&cur.bytes[k], chain_of(n.bytes, k));
      store(cur);
      put32(&n.bytes[k + 4], record_of(n.bytes, k) | kRemoved);
      store(n);
      return;
    }
    cur = std::move(n);
  }
  raise_error(kErrIndexInsert, index_->path());  // the entry is not where its key puts it
}

// A missing record on one side alone always affects the index. With both present only the key
// bytes count, so changes to other fields leave the index untouched.
bool AttachedIndex::affected(const std::uint8_t* old, const std::uint8_t* fresh, std::size_t record_length) const {
  if (!old || !fresh) return old || fresh;
  return index_key_bytes(layout_, old, record_length) != index_key_bytes(layout_, fresh, record_length);
}

// On true the lock stays held until end_update, and the cleared flag is already in the file before
// the table's record changes. On false the index was already damaged and the lock is released.
bool AttachedIndex::begin_update() {
  lock_updates();
  try {
    if (!consistent()) {
      unlock_updates();
      return false;
    }
    set_consistent(false);
  } catch (const RunError&) {
    unlock_updates();
    throw;
  }
  return true;
}

// Must run between begin_update and end_update. The old entry is taken out before the new one goes
// in, both under record number `n`.
void AttachedIndex::update(std::uint32_t n, const std::uint8_t* old, const std::uint8_t* fresh,
                           std::size_t record_length) {
  const std::uint32_t k = layout_.key_length;
  index_->read_header();
  // Room is checked while no entry is half changed; moving also drops the removed entries and all
  // chains.
  if (!fits(index_->count() + 2)) relocate(live_entries());
  if (old) {
    auto bytes = index_key_bytes(layout_, old, record_length);
    put32(&bytes[k + 4], n);
    remove(bytes);
  }
  if (fresh) {
    auto bytes = index_key_bytes(layout_, fresh, record_length);
    put32(&bytes[k + 4], n);
    insert(std::move(bytes));
  }
  compact_if_long();
}

// With `done` false the flag stays cleared, so later updates are refused until a rebuild. The lock
// is released either way.
void AttachedIndex::end_update(bool done) {
  try {
    if (done) set_consistent(true);
  } catch (const RunError&) {
    unlock_updates();
    throw;
  }
  unlock_updates();
}

// Works from the table's records alone, so the old entries may be damaged, but the key definition
// must be sound. A failure on the way leaves the index marked.
void AttachedIndex::rebuild(TableFile& table) {
  if (layout_.key_length == 0) raise_error(kErrIndexInsert, index_->path());
  lock_updates();
  try {
    set_consistent(false);
    auto entries = sorted_entries(table);
    if (fits(std::uint32_t(entries.size()))) replace_entries(entries);
    else relocate(std::move(entries));
    set_consistent(true);
  } catch (const RunError&) {
    unlock_updates();
    throw;
  }
  unlock_updates();
}

std::vector<std::vector<std::uint8_t>> AttachedIndex::sorted_entries(TableFile& table) {
  const std::uint32_t k = layout_.key_length;
  std::vector<std::vector<std::uint8_t>> entries;
  std::vector<std::uint8_t> record(table.record_length());
  table.read_header();
  const std::uint32_t count = table.count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    // Only live records get an entry; deleted ones are passed over.
    if (table.read(n, record.data()) != kRecordLive) continue;
    auto bytes = index_key_bytes(layout_, record.data(), record.size());
    put32(&bytes[k + 4], n);
    entries.push_back(std::move(bytes));
  }
  std::sort(entries.begin(), entries.end(), [this](const auto& a, const auto& b) { return compare(a, b) < 0; });
  return entries;
}

// The order a rebuild would give, worked out from the table without reading or changing the
// index's entries.
std::vector<std::uint32_t> AttachedIndex::fresh_order(TableFile& table) {
  if (layout_.key_length == 0) raise_error(kErrIndexInsert, index_->path());
  std::vector<std::uint32_t> out;
  for (const auto& e : sorted_entries(table)) out.push_back(record_of(e, layout_.key_length));
  return out;
}

// The entries come back in key order but still carry their old chain offsets, which
// replace_entries resets.
std::vector<std::vector<std::uint8_t>> AttachedIndex::live_entries() {
  std::vector<std::vector<std::uint8_t>> entries;
  walk_entries([&](Entry& e) {
    if (!(get32(&e.bytes[layout_.key_length + 4]) & kRemoved)) entries.push_back(e.bytes);
  });
  return entries;
}

// The entries, in order, as the ordered records 1..n and nothing chained.
void AttachedIndex::replace_entries(std::vector<std::vector<std::uint8_t>>& entries) {
  index_->lock_header();
  try {
    index_->read_header();
    // Both counts go to 0 first, and the ordered count is set only after every entry is written,
    // so the header does not claim ordered entries that are not there yet. The entries must arrive
    // sorted.
    index_->header_fields().record_count = 0;
    index_->header_fields().sorted_prefix = 0;
    index_->write_header();
  } catch (const RunError&) {
    index_->unlock_header();
    throw;
  }
  index_->unlock_header();
  for (auto& e : entries) {
    put32(&e[layout_.key_length], kNoChain);
    index_->append(e.data());
  }
  index_->lock_header();
  index_->read_header();
  index_->header_fields().sorted_prefix = std::uint32_t(entries.size());
  index_->write_header();
  index_->unlock_header();
}

// Once the chained entries outnumber the ordered ones, they are all made ordered again, so
// that chains stay short.
void AttachedIndex::compact_if_long() {
  const std::uint32_t ordered = index_->header().sorted_prefix, count = index_->count();
  // With 10 ordered entries the rewrite comes at record 75, when 65 are chained; with 1000 it
  // comes when 1001 are. The least value of 64 spares small indexes constant rewriting.
  if (count - std::min(ordered, count) <= std::max<std::uint32_t>(ordered, 64)) return;
  auto entries = live_entries();
  replace_entries(entries);
}

// Visits each ordered entry and then its chain, which yields key order: with A and F ordered and B
// and C chained from A, the order is A, B, C, F. Removed entries are visited too, so the visitor
// must skip them.
template <class Visit>
void AttachedIndex::walk_entries(const Visit& visit) {
  const std::uint32_t k = layout_.key_length, ordered = std::min(index_->header().sorted_prefix, index_->count());
  for (std::uint32_t i = 1; i <= ordered; ++i) {
    Entry e = entry(i);
    for (std::uint32_t steps = 0;; ++steps) {
      visit(e);
      const std::uint32_t next = chain_target(get32(&e.bytes[k]));
      if (!next) break;
      if (steps > index_->count()) raise_error(kErrIndexInsert, index_->path());  // a chain that loops
      e = entry(next);
    }
  }
}

// Record numbers in key order; a damaged index raises an error instead of giving a partial list.
std::vector<std::uint32_t> AttachedIndex::record_numbers() {
  return under_shared_lock([&] {
    if (!consistent()) raise_error(kErrIndexInsert, index_->path());
    std::vector<std::uint32_t> out;
    walk_entries([&](Entry& e) {
      const std::uint32_t r = get32(&e.bytes[layout_.key_length + 4]);
      if (!(r & kRemoved)) out.push_back(r);
    });
    return out;
  });
}

std::uint32_t AttachedIndex::find(const std::uint8_t* probe, std::size_t record_length, std::uint32_t* reads) {
  return under_shared_lock([&] { return find_whole(probe, record_length, reads); });
}

// Returns the lowest-numbered live record with the probe's key, or 0. The probe is laid out as a
// table record, and `reads`, if given, counts the entries looked at.
std::uint32_t AttachedIndex::find_whole(const std::uint8_t* probe, std::size_t record_length, std::uint32_t* reads) {
  if (!consistent()) raise_error(kErrIndexInsert, index_->path());
  const std::uint32_t k = layout_.key_length, ordered = std::min(index_->header().sorted_prefix, index_->count());
  auto key = index_key_bytes(layout_, probe, record_length);
  // Record number 0 sorts before every entry of the same key, so the search starts ahead of the
  // first match.
  put32(&key[k + 4], 0);
  // The floor may be 0 when the match is the first ordered entry itself, so the walk starts at 1
  // at the least.
  std::uint32_t i = std::max<std::uint32_t>(ordered_floor(key, reads), 1);
  for (; i <= ordered; ++i) {
    Entry e = entry(i);
    for (std::uint32_t steps = 0; steps <= index_->count(); ++steps) {
      if (reads) ++*reads;
      const int c = compare_records(e.bytes.data(), key.data(), e.bytes.size(), layout_.index_key);
      if (c > 0) return 0;
      // A removed match is passed over and the walk goes on: if record 4 is removed and record 9
      // has the same key, 9 is returned.
      if (c == 0 && !(record_of(e.bytes, k) & kRemoved)) return record_of(e.bytes, k);
      const std::uint32_t next = chain_target(chain_of(e.bytes, k));
      if (!next) break;
      e = entry(next);
    }
  }
  return 0;
}

// An append that would reach the next member of the table's container, when that member is
// one of the table's indexes: the index moves to the end, and the table grows into its space.
void IndexMaintainer::make_room_for_append(TableFile& table) {
  // Applies only to a table inside a container with records of fixed length, whose end can be
  // worked out from the record count.
  if (table.kind() != TableKind::container_member || table.variable_length() || !table.os_file()) return;
  const std::int64_t limit = member_limit(*table.os_file(), table.base());
  if (!limit) return;
  constexpr std::uint32_t kSlack = 16;  // appends of other stations meanwhile
  table.read_header();
  const std::int64_t end = table.base() + table.data_start() + std::int64_t(table.count() + kSlack) * table.record_length();
  if (end <= limit) return;
  for (auto& index : indexes_)
    if (index->move_away_from(limit)) return;
}

void IndexMaintainer::before_change(TableFile& table, std::uint32_t, const std::uint8_t* old,
                                    const std::uint8_t* fresh) {
  updating_.clear();
  // Done before any index is locked for the update, because an index may have to move out of the
  // way of the append.
  if (!old) make_room_for_append(table);
  // A deleted record counts as absent, so marking a record deleted takes its entry out and
  // restoring it puts the entry back.
  const std::uint8_t* was = old && !table.is_deleted(old) ? old : nullptr;
  const std::uint8_t* now = fresh && !table.is_deleted(fresh) ? fresh : nullptr;
  try {
    for (auto& index : indexes_) {
      if (!(old ? index->affected(was, now, table.record_length()) : now != nullptr)) continue;
      if (!index->begin_update()) {
        // A damaged index does not stop the change to the table; it is skipped and stays out of
        // step until rebuilt.
        warn("Index je poskozen!!");
        continue;
      }
      updating_.push_back(index.get());
    }
  } catch (const RunError&) {
    change_failed(table);
    throw;
  }
}

void IndexMaintainer::after_change(TableFile& table, std::uint32_t n, const std::uint8_t* old,
                                   const std::uint8_t* fresh) {
  const std::uint8_t* was = old && !table.is_deleted(old) ? old : nullptr;
  const std::uint8_t* now = fresh && !table.is_deleted(fresh) ? fresh : nullptr;
  std::vector<AttachedIndex*> pending;
  // The list is emptied first, so an error below leaves no finished index behind for the next
  // change.
  pending.swap(updating_);
  for (std::size_t i = 0; i < pending.size(); ++i) {
    try {
      pending[i]->update(n, was, now, table.record_length());
      pending[i]->end_update(true);
    } catch (const RunError&) {
      // Left marked unfinished: reported damaged until it is rebuilt.
      for (std::size_t j = i; j < pending.size(); ++j) pending[j]->end_update(false);
      raise_error(kErrIndexInsert, pending[i]->file().path());
    }
  }
}

// Unlocks the indexes begun for this change without setting their flags again.
void IndexMaintainer::change_failed(TableFile&) {
  std::vector<AttachedIndex*> pending;
  pending.swap(updating_);
  for (AttachedIndex* index : pending) index->end_update(false);
}

// Adds to the table's present maintainer, or installs a new one as its record observer. The table
// shares ownership, so the returned reference is good only while that observer lives.
IndexMaintainer& attach_index(TableFile& table, std::unique_ptr<AttachedIndex> index) {
  auto* maintainer = dynamic_cast<IndexMaintainer*>(table.record_observer());
  if (!maintainer) {
    auto fresh = std::make_shared<IndexMaintainer>();
    maintainer = fresh.get();
    table.set_record_observer(std::move(fresh));
  }
  maintainer->add(std::move(index));
  return *maintainer;
}

}  // namespace telun::data

namespace telun::data {

// Replaces the last two characters of the path with the member number: a path ending in 01 and
// member 12 give one ending in 12. Only two digits are kept, so numbers must stay below 100.
std::string container_member_path(const TableFile& table, int member) {
  const std::string& p = table.path();
  const char digits[3] = {char('0' + member / 10 % 10), char('0' + member % 10), 0};
  return p.substr(0, p.size() - 2) + digits;
}

std::vector<std::string> container_index_paths(const TableFile& table) {
  std::vector<std::string> out;
  std::string container;
  int mine = 0;
  if (table.kind() != TableKind::container_member || !container_member_name(table.path(), container, mine)) return out;
  for (int m : container_members(container)) {
    if (m <= mine) continue;
    const std::string path = container_member_path(table, m);
    bool index = false;
    try {
      auto member = TableFile::open(path);
      index = AttachedIndex::is_index_table(*member);
      member->close();
    } catch (const RunError&) {
      // a member without a header of its own is no index
    }
    // The first member that is not an index ends the list. For table 01 with indexes 02 and 03,
    // another table 04 and its index 05, only 02 and 03 are returned.
    if (!index) break;
    out.push_back(path);
  }
  return out;
}

// Returns the number attached. Damaged indexes are attached as well and bring a warning at the
// next change that affects them.
int attach_container_indexes(TableFile& table, bool shared) {
  const auto paths = container_index_paths(table);
  for (const std::string& path : paths) attach_index(table, AttachedIndex::open(path, shared));
  return int(paths.size());
}

}  // namespace telun::data
