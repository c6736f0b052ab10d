// attached_index.h — index tables attached to a table: one record per live record of the
// table, the key's bytes, a 32-bit chain offset and the record number, kept in key order
// (records 1..n sorted, later entries at the end reached through their predecessors'
// chain offsets) and brought up to date on every record change of the table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/sort_keys.h"
#include "data/table_file.h"

namespace telun::data {

inline constexpr std::uint32_t kNoChain = 0xFFFFFFFF;

// How an index key is cut from a table record: each part's bytes, at an even offset.
struct IndexLayout {
  SortKey table_key;   // parts on the table's records
  SortKey index_key;   // the same parts on the index records
  std::uint32_t key_length = 0;
  std::uint32_t record_length() const { return key_length + 8; }
};
IndexLayout index_layout(const SortKey& table_key);
std::vector<std::uint8_t> index_key_bytes(const IndexLayout& layout, const std::uint8_t* record,
                                          std::size_t record_length);

class AttachedIndex {
 public:
  // Creates the index table at `index_path` for `table` and fills it from the table's records.
  // A headerless table gets the message "Index jen k newrda" and no index (nothing returned).
  static std::unique_ptr<AttachedIndex> create(TableFile& table, const std::string& index_path, const SortKey& key);
  // Opens an index table made by create(), a file of its own or a member of the table's
  // container; `shared`: other stations change it too (its records are then never cached).
  static std::unique_ptr<AttachedIndex> open(const std::string& index_path, bool shared = false);
  // Whether an open table is an index table: an extension table whose key parts (or whose
  // stored key length) account for the record length.
  static bool is_index_table(TableFile& file);
  ~AttachedIndex();

  const IndexLayout& layout() const { return layout_; }
  TableFile& file() { return *index_; }
  // Whether the index is whole: false when its definition is damaged (key length 0) or an
  // update of it did not finish.
  bool consistent();
  // A fresh sorted index from the table's live records.
  void rebuild(TableFile& table);
  // The table's record numbers in index order (error 255 when the index is not whole).
  std::vector<std::uint32_t> record_numbers();
  // The record numbers a fresh sort of the table's live records gives.
  std::vector<std::uint32_t> fresh_order(TableFile& table);
  // A member index that sits at `base` of the container moves to its end (the table before
  // it then grows into its space); true when it was there.
  bool move_away_from(std::int64_t base);
  std::int64_t member_base() const { return member_ >= 0 ? index_->base() : -1; }
  // The first record whose key equals the key of `probe` (a table record), 0 when none.
  std::uint32_t find(const std::uint8_t* probe, std::size_t record_length, std::uint32_t* reads = nullptr);

  // Maintenance of one record change (old and fresh are null for an absent or deleted record).
  bool affected(const std::uint8_t* old, const std::uint8_t* fresh, std::size_t record_length) const;
  // The update lock, held by every change of the index; a reader that needs the index and
  // its table to agree holds it while it reads both.
  void lock_updates();
  void unlock_updates();
  // Takes the update lock (re-reading where a member index lies) and marks the index
  // unfinished; false (and no lock) when it is not whole, which the caller reports.
  bool begin_update();
  void update(std::uint32_t n, const std::uint8_t* old, const std::uint8_t* fresh, std::size_t record_length);
  // Marks the index whole again when `done`, and gives up the update lock.
  void end_update(bool done);

 private:
  AttachedIndex() = default;
  struct Entry {
    std::uint32_t record = 0;  // index record number
    std::vector<std::uint8_t> bytes;
  };
  Entry entry(std::uint32_t r);
  void store(const Entry& e);
  std::uint32_t append(std::vector<std::uint8_t> bytes);
  int compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const;
  // The last ordered record not above `bytes` (0: below them all).
  std::uint32_t ordered_floor(const std::vector<std::uint8_t>& bytes, std::uint32_t* reads = nullptr);
  std::uint32_t chain_target(std::uint32_t offset) const;
  std::uint32_t offset_of(std::uint32_t r) const;
  void remove(const std::vector<std::uint8_t>& bytes);
  void insert(std::vector<std::uint8_t> bytes);
  void set_consistent(bool whole);
  void replace_entries(std::vector<std::vector<std::uint8_t>>& entries);
  void compact_if_long();
  template <class Visit>
  void walk_entries(const Visit& visit);
  std::vector<std::vector<std::uint8_t>> sorted_entries(TableFile& table);
  std::vector<std::vector<std::uint8_t>> live_entries();
  // A member index: opened again when another station moved it; moved to the end of the
  // container when `appends` more records would reach the next member.
  void follow_member();
  bool fits(std::uint32_t records) const;
  void relocate(std::vector<std::vector<std::uint8_t>> entries);
  std::uint32_t find_whole(const std::uint8_t* probe, std::size_t record_length, std::uint32_t* reads);
  // Runs `read` with the update lock held when others change the index.
  template <class Read>
  auto under_shared_lock(const Read& read);

  std::unique_ptr<TableFile> index_;
  IndexLayout layout_;
  std::string path_;
  int member_ = -1;  // container member number, -1 for an index file of its own
  bool shared_ = false;
  bool update_locked_ = false;
};

// Keeps a table's attached indexes up to date on its record changes.
class IndexMaintainer : public RecordObserver {
 public:
  void add(std::unique_ptr<AttachedIndex> index) { indexes_.push_back(std::move(index)); }
  std::vector<std::unique_ptr<AttachedIndex>>& indexes() { return indexes_; }
  void before_change(TableFile& table, std::uint32_t n, const std::uint8_t* old, const std::uint8_t* fresh) override;
  void after_change(TableFile& table, std::uint32_t n, const std::uint8_t* old, const std::uint8_t* fresh) override;
  void change_failed(TableFile& table) override;

 private:
  void make_room_for_append(TableFile& table);
  std::vector<std::unique_ptr<AttachedIndex>> indexes_;
  std::vector<AttachedIndex*> updating_;
};

// Attaches indexes to a table (creating the maintainer on first use); returns it.
IndexMaintainer& attach_index(TableFile& table, std::unique_ptr<AttachedIndex> index);

// The index tables a container member keeps in its container: the members after it in
// member numbers that are index tables, up to the first one that is not.
std::vector<std::string> container_index_paths(const TableFile& table);
// Attaches them; returns how many.
int attach_container_indexes(TableFile& table, bool shared);
// The name of member `member` of the container that holds `table`.
std::string container_member_path(const TableFile& table, int member);

}  // namespace telun::data
