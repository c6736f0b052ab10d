// table_file.h — an open table (its descriptor) and the operations every table driver
// gives; table_drivers.cpp lists the drivers and picks one for a name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/extension_table.h"
#include "data/structure.h"
#include "data/table_header.h"
#include "platform/os/files.h"

namespace telun::data {

// Record states returned by reads.
inline constexpr int kRecordLive = 0;
inline constexpr int kRecordDeleted = 1;
inline constexpr int kRecordMissing = -1;

// Status of a rewrite refused because another station changed the record.
inline constexpr int kRecordChangedElsewhere = 42;

struct CreateOptions {
  std::size_t buffer_size = 0;      // write-behind buffer for filling the new table
  bool network = false;             // other stations may use the table
  bool change_map = false;          // with network: give the file a change map
  ScrambleMode scramble = ScrambleMode::none;  // configured_key needs settings().table_key_set
  std::vector<std::uint8_t> trailer = {};  // sort key block or extension table (zeros when empty)
  int code_page = 0;
  bool headerless = false;          // a file of records only, whatever the structure (.oldrda)
};

struct OpenOptions {
  std::uint32_t record_length = 0;  // 0: take the file's
  bool network = false;
  bool read_only = false;
  bool write_header = true;         // false: the no-header-write state (only released at close)
};

class TableFile;

// Told of every record change of a table (its attached indexes): before the record is stored
// (n 0 and no old record for an append) and after it is; a change that failed in between is
// reported as failed instead.
class RecordObserver {
 public:
  virtual ~RecordObserver() = default;
  virtual void before_change(TableFile& table, std::uint32_t n, const std::uint8_t* old, const std::uint8_t* fresh) = 0;
  virtual void after_change(TableFile& table, std::uint32_t n, const std::uint8_t* old, const std::uint8_t* fresh) = 0;
  virtual void change_failed(TableFile& table) = 0;
};

// The drivers: an ".rda" file, a member of a table container, a headerless file of records
// described only by its structure, a dBase or FoxBase file, and the virtual "null.rda".
enum class TableKind { rda, container_member, headerless, dbase, null };

class TableFile {
 public:
  virtual ~TableFile() = default;
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // host_path: the file; the driver is chosen by the name, then by what the file holds.
  static std::unique_ptr<TableFile> create(const std::string& host_path, const Structure& structure,
                                           const CreateOptions& options = {});
  // The structure is taken from the file when it has a header; a headerless file needs one.
  static std::unique_ptr<TableFile> open(const std::string& host_path, const Structure* structure = nullptr,
                                         const OpenOptions& options = {});

  virtual TableKind kind() const = 0;
  const Structure& structure() const { return structure_; }
  const TableHeader& header() const { return header_; }
  const std::string& path() const { return path_; }
  bool is_null() const { return kind() == TableKind::null; }
  bool headerless() const { return kind() == TableKind::headerless; }
  bool variable_length() const { return header_.directory_levels != 0; }
  std::uint32_t record_length() const { return record_length_; }
  std::int64_t data_start() const { return header_.data_start; }
  std::uint32_t current_record() const { return current_; }
  std::uint16_t table_checksum() const { return header_.table_checksum; }

  // Record count: from the header, or for headerless files from the file length.
  virtual std::uint32_t count() = 0;
  // Reads record n (1-based) into buffer (record_length() bytes); kRecordLive, kRecordDeleted
  // or kRecordMissing (past the end; buffer cleared). `length` gets the stored length.
  virtual int read(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length = nullptr) = 0;
  // Reads up to `count` records from `first` into consecutive slots of `buffer`, each state
  // (kRecordLive, kRecordDeleted) into `states`; returns how many were read (fewer at the
  // end). Drivers that can read them in one go do; the others read them one by one.
  virtual std::uint32_t read_run(std::uint32_t first, std::uint32_t count, std::uint8_t* buffer, int* states);
  // Rewrites record n. With `previous` (the copy read before) in network mode, a record that
  // another station changed meanwhile is not written: kRecordChangedElsewhere is returned and
  // `previous` gets the file's record. `length` is for variable-length records (0 = full).
  virtual int write(std::uint32_t n, std::uint8_t* buffer, std::uint8_t* previous = nullptr,
                    std::uint32_t length = 0) = 0;
  // Appends a record; returns its number.
  std::uint32_t append(std::uint8_t* buffer, std::uint32_t length = 0) { return append_record(buffer, length, true); }
  // Appends without stamping the system fields (journal copies keep their own).
  std::uint32_t append_as_is(std::uint8_t* buffer, std::uint32_t length = 0) {
    return append_record(buffer, length, false);
  }
  // Marks a record deleted or live again.
  virtual void set_deleted(std::uint32_t n, bool deleted) = 0;
  virtual bool is_deleted(const std::uint8_t* record) const = 0;
  // Record checksum check of a record as read (false when the table has no checksums).
  virtual bool checksum_fails(const std::uint8_t*) const { return false; }

  // The extension table in the trailer block (tables whose structure has one), as stored.
  virtual std::optional<ExtensionTable> extension_table() { return std::nullopt; }

  // The trailer block after the structure block as stored (the sort key block or the
  // extension table); false when the table has none or the I/O failed.
  virtual bool read_trailer(std::uint8_t*, std::size_t) { return false; }
  virtual bool write_trailer(const std::uint8_t*, std::size_t) { return false; }
  // Header fields a caller changes before write_header(), under the header lock.
  TableHeader& header_fields() { return header_; }

  void set_record_observer(std::shared_ptr<RecordObserver> observer) { observer_ = std::move(observer); }
  RecordObserver* record_observer() const { return observer_.get(); }

  // The header and append lock (raises 28 when it cannot be had); tables without a header
  // lock the records they append instead.
  virtual void lock_header() {}
  virtual void unlock_header() {}
  virtual void read_header() {}
  virtual void write_header() {}
  virtual void flush() {}
  virtual void close() = 0;

  // The OS file the table lies in and the table's base offset in it (locks are taken there);
  // nullptr for tables without a file.
  virtual os::File* os_file() const { return nullptr; }
  virtual std::int64_t base() const { return 0; }

  // Test hook: called between an append's record write and its header write.
  static std::function<void()>& after_record_write();

 protected:
  TableFile() = default;
  virtual std::uint32_t append_record(std::uint8_t* buffer, std::uint32_t length, bool stamp) = 0;
  [[noreturn]] void fail(int number) const;

  std::string path_;
  Structure structure_;
  TableHeader header_;
  std::uint32_t record_length_ = 0;
  std::uint32_t current_ = 0;
  std::shared_ptr<RecordObserver> observer_;
};

}  // namespace telun::data
