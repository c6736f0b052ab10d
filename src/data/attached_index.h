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
  // Opens an index table made by create(); `shared`: other stations change it too (its
  // records are then never cached).
  static std::unique_ptr<AttachedIndex> open(const std::string& index_path, bool shared = false);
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
  // The first record whose key equals the key of `probe` (a table record), 0 when none.
  std::uint32_t find(const std::uint8_t* probe, std::size_t record_length, std::uint32_t* reads = nullptr);

  // Maintenance of one record change (old and fresh are null for an absent or deleted record).
  bool affected(const std::uint8_t* old, const std::uint8_t* fresh, std::size_t record_length) const;
  // The update lock, held by every change of the index; a reader that needs the index and
  // its table to agree holds it while it reads both.
  void lock_updates();
  void unlock_updates();
  // Takes the update lock and marks the index unfinished; false (and no lock) when it is
  // not whole, which the caller reports.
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

  std::unique_ptr<TableFile> index_;
  IndexLayout layout_;
  int lock_handle_ = -1;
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
  std::vector<std::unique_ptr<AttachedIndex>> indexes_;
  std::vector<AttachedIndex*> updating_;
};

// Attaches indexes to a table (creating the maintainer on first use); returns it.
IndexMaintainer& attach_index(TableFile& table, std::unique_ptr<AttachedIndex> index);

}  // namespace telun::data
