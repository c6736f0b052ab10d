// record_sorter.cpp — in-memory sort by key bytes, sorted runs on disk, a k-way merge.
#include "data/modules/record_sorter.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <random>

#include "data/sort_key_bytes.h"
#include "platform/os/files.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// Sorts records of varying length within a memory budget, using disk only when they outgrow it.
// add() appends each record to an arena as an entry of head, key bytes and record, indexed by an
// item with a key prefix and an offset. A full arena is sorted and spilled to a Run in the same
// entry format. finish(), called after the last add(), emits straight from memory or merges the
// runs through a heap. Equal keys keep their input order on both paths.
constexpr std::size_t kEntryHead = 6;  // 16-bit key length, 32-bit record length

std::uint64_t prefix_of(const std::uint8_t* key, std::size_t n) {
  std::uint64_t v = 0;
  // The first key byte lands highest, so comparing integers orders like comparing bytes: key 01 02
  // gives 0x0102000000000000. Zero padding makes 01 and 01 00 tie here, and compare_keys() settles
  // it.
  for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | (i < n ? key[i] : 0);
  return v;
}

// Key bytes compared past their 8-byte prefixes, the shorter first when one is the other's
// prefix.
int compare_keys(const std::uint8_t* a, std::size_t na, const std::uint8_t* b, std::size_t nb) {
  const int c = std::memcmp(a, b, std::min(na, nb));
  if (c != 0) return c;
  return na < nb ? -1 : na > nb ? 1 : 0;
}

std::string run_name(const std::string& dir) {
  static std::mt19937_64 rng{std::random_device{}()};
  return dir + "/~tri" + std::to_string(rng() % 100000000) + ".run";
}

}  // namespace

// A sorted run in a temporary file, read back through a buffer one entry at a time.
class RecordSorter::Run {
 public:
  explicit Run(const std::string& dir) {
    // A failed open, for instance on a name already taken, is retried under another random name,
    // at most 20 times.
    for (int attempt = 0; attempt < 20 && !file_.is_open(); ++attempt) {
      path_ = run_name(dir);
      if (file_.open(path_, os::OpenMode::create_new)) break;
    }
    if (!file_.is_open()) raise_error(kErrCannotWrite, path_);
  }
  ~Run() {
    file_.close();
    os::remove_file(path_);
  }
  void write(const std::uint8_t* data, std::size_t n) {
    if (!file_.append(data, n)) raise_error(kErrCannotWrite, path_);
    // have() later uses this total as the end of the run.
    size_ += std::int64_t(n);
  }
  void start_reading(std::size_t buffer) {
    buffer_.resize(std::max<std::size_t>(buffer, 1 << 16));
    at_ = filled_ = 0;
    offset_ = 0;
  }
  // The next entry; false at the end of the run.
  bool next() {
    // Between entries, too few bytes for a head mean the normal end of the run.
    if (!have(kEntryHead)) return false;
    const std::uint8_t* h = buffer_.data() + at_;
    key_length_ = std::size_t(h[0] | (h[1] << 8));
    record_length_ = std::uint32_t(h[2] | (h[3] << 8) | (h[4] << 16) | (std::uint32_t(h[5]) << 24));
    // A head without its full body is an error, not an end. Do not use h after this call, because
    // have() may move or reallocate the buffer; the lengths were copied out for that reason.
    if (!have(kEntryHead + key_length_ + record_length_)) raise_error(kErrRecordRead, path_);
    entry_ = at_;
    at_ += kEntryHead + key_length_ + record_length_;
    return true;
  }
  // The key and record pointers hold only until the next call of next().
  const std::uint8_t* key() const { return buffer_.data() + entry_ + kEntryHead; }
  std::size_t key_length() const { return key_length_; }
  const std::uint8_t* record() const { return key() + key_length_; }
  std::uint32_t record_length() const { return record_length_; }

 private:
  // At least n unread bytes in the buffer (false at the end of the file).
  bool have(std::size_t n) {
    if (filled_ - at_ >= n) return true;
    // The unread rest moves to the front to make room: with at_ 60 and filled_ 100, 40 bytes move
    // and filled_ becomes 40. The ranges may overlap, hence memmove.
    std::memmove(buffer_.data(), buffer_.data() + at_, filled_ - at_);
    filled_ -= at_;
    at_ = 0;
    if (buffer_.size() < n) buffer_.resize(n);
    while (filled_ < n && offset_ < size_) {
      const long got = file_.read_at(offset_, buffer_.data() + filled_, buffer_.size() - filled_);
      // size_ promises more bytes, so reading none is a failure.
      if (got <= 0) raise_error(kErrRecordRead, path_);
      filled_ += std::size_t(got);
      offset_ += got;
    }
    return filled_ >= n;
  }

  os::File file_;
  std::string path_;
  std::int64_t size_ = 0, offset_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0, filled_ = 0, entry_ = 0, key_length_ = 0;
  std::uint32_t record_length_ = 0;
};

RecordSorter::RecordSorter(SortKey key, std::size_t record_length, SortLimits limits)
    : key_(std::move(key)), record_length_(record_length), limits_(std::move(limits)) {}

RecordSorter::~RecordSorter() = default;

// Counts capacity rather than size, because that is the memory actually taken.
std::size_t RecordSorter::held() const { return arena_.capacity() + items_.capacity() * sizeof(Item); }

void RecordSorter::add(const std::uint8_t* record, std::uint32_t length) {
  key_bytes_.clear();
  append_key_bytes(record, length, key_, key_bytes_);
  // The head has 16 bits for the key length, so longer keys are cut at 65535 bytes; records that
  // differ only beyond that count as equal.
  const std::size_t key_length = std::min<std::size_t>(key_bytes_.size(), 0xFFFF);
  const std::size_t need = kEntryHead + key_length + length;
  // Three quarters of the budget for the entries, the rest for their index; the arena grows
  // by doubling up to its share and is spilled as a run when the next entry does not fit.
  const std::size_t arena_limit = std::max<std::size_t>(limits_.memory_budget / 4 * 3, 1 << 16);
  const std::size_t index_limit = std::max<std::size_t>(limits_.memory_budget / 4, 1 << 12);
  // An empty sorter never spills, so an entry larger than the whole share is still taken, alone.
  // The last test keeps offsets within the 32 bits of an item.
  if (!items_.empty() &&
      (arena_.size() + need > arena_limit || (items_.size() + 1) * sizeof(Item) > index_limit ||
       arena_.size() + need > 0xFFFFFFFFu))
    spill();
  const auto at = static_cast<std::uint32_t>(arena_.size());
  // Reserved by hand because the vector's own growth could pass the limit. With a 1 MiB budget the
  // share is 768 KiB, so a 512 KiB arena grows to 768 KiB, not 1 MiB; the outer max still makes
  // room for an oversized entry.
  if (arena_.capacity() < arena_.size() + need)
    arena_.reserve(std::max(std::min(std::max(arena_.capacity() * 2, std::size_t(1) << 16), arena_limit),
                            arena_.size() + need));
  if (items_.capacity() == items_.size())
    items_.reserve(std::min(std::max<std::size_t>(items_.capacity() * 2, 1024), index_limit / sizeof(Item) + 1));
  arena_.resize(arena_.size() + need);
  std::uint8_t* e = arena_.data() + at;
  e[0] = std::uint8_t(key_length);
  e[1] = std::uint8_t(key_length >> 8);
  for (int i = 0; i < 4; ++i) e[2 + i] = std::uint8_t(length >> (8 * i));
  std::memcpy(e + kEntryHead, key_bytes_.data(), key_length);
  std::memcpy(e + kEntryHead + key_length, record, length);
  // The item keeps an offset, not a pointer, since the arena moves when it grows.
  items_.push_back({prefix_of(e + kEntryHead, key_length), at});
  ++added_;
  peak_ = std::max(peak_, held());
}

bool RecordSorter::before(const Item& a, const Item& b) const {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  const std::uint8_t* ea = arena_.data() + a.at;
  const std::uint8_t* eb = arena_.data() + b.at;
  const int c = compare_keys(ea + kEntryHead, std::size_t(ea[0] | (ea[1] << 8)), eb + kEntryHead,
                             std::size_t(eb[0] | (eb[1] << 8)));
  if (c != 0) return c < 0;
  return a.at < b.at;  // the order they came in
}

void RecordSorter::sort_items() {
  // std::sort is not stable, but before() falls back on the offsets, which differ for every two
  // items.
  std::sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) { return before(a, b); });
}

void RecordSorter::spill() {
  sort_items();
  auto run = std::make_unique<Run>(limits_.temp_dir);
  std::vector<std::uint8_t> out;
  out.reserve(1 << 20);
  for (const Item& it : items_) {
    const std::uint8_t* e = arena_.data() + it.at;
    const std::size_t key_length = std::size_t(e[0] | (e[1] << 8));
    const std::uint32_t length = std::uint32_t(e[2] | (e[3] << 8) | (e[4] << 16) | (std::uint32_t(e[5]) << 24));
    const std::size_t n = kEntryHead + key_length + length;
    // Entries go out in blocks of about 1 MiB; a larger single entry makes the insert below
    // enlarge the block.
    if (out.size() + n > out.capacity()) {
      run->write(out.data(), out.size());
      out.clear();
    }
    out.insert(out.end(), e, e + n);
  }
  run->write(out.data(), out.size());
  // Runs stay in the order they were spilled, which the tie rule in finish() depends on.
  runs_.push_back(std::move(run));
  ++spilled_;
  // Clearing keeps the capacity, so the next run fills the same memory.
  items_.clear();
  arena_.clear();
}

void RecordSorter::finish(const Emit& emit) {
  if (runs_.empty()) {
    sort_items();
    for (const Item& it : items_) {
      const std::uint8_t* e = arena_.data() + it.at;
      const std::size_t key_length = std::size_t(e[0] | (e[1] << 8));
      const std::uint32_t length = std::uint32_t(e[2] | (e[3] << 8) | (e[4] << 16) | (std::uint32_t(e[5]) << 24));
      emit(e + kEntryHead + key_length, length);
    }
    items_.clear();
    arena_ = {};
    return;
  }
  // The remaining entries become a run too, so the merge has only one kind of source.
  if (!items_.empty()) spill();
  items_ = {};
  arena_ = {};
  // A 64 MiB budget with 3 runs gives each 16 MiB; start_reading() raises small shares to 64 KiB.
  const std::size_t buffer = limits_.memory_budget / (runs_.size() + 1);
  for (auto& r : runs_) r->start_reading(buffer);
  peak_ = std::max(peak_, std::max<std::size_t>(buffer, 1 << 16) * runs_.size());
  // Ties go to the earlier run: its records came first.
  auto later = [this](std::size_t a, std::size_t b) {
    // The queue keeps its largest element on top, so the comparison is reversed to bring up the
    // smallest key.
    const int c = compare_keys(runs_[a]->key(), runs_[a]->key_length(), runs_[b]->key(), runs_[b]->key_length());
    return c != 0 ? c > 0 : a > b;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
  for (std::size_t i = 0; i < runs_.size(); ++i)
    if (runs_[i]->next()) heap.push(i);
  while (!heap.empty()) {
    const std::size_t i = heap.top();
    heap.pop();
    // The record must be emitted before next() overwrites the buffer. The run is out of the heap
    // meanwhile, because advancing it changes the key the heap compares.
    emit(runs_[i]->record(), runs_[i]->record_length());
    if (runs_[i]->next()) heap.push(i);
  }
  // Destroying the runs removes their temporary files.
  runs_.clear();
}

}  // namespace telun::data::modules
