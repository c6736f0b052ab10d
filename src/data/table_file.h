// table_file.h — an open table (its descriptor): ".rda" files with header, headerless files,
// members of table containers and the virtual "null.rda", with the record operations on them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/extension_table.h"
#include "data/record_directory.h"
#include "data/structure.h"
#include "data/table_header.h"
#include "data/table_io.h"

namespace telun::data {

inline constexpr int kNullFileNumber = 9999;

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
};

struct OpenOptions {
  std::uint32_t record_length = 0;  // 0: take the file's
  bool network = false;
  bool read_only = false;
  bool write_header = true;         // false: the no-header-write state (only released at close)
};

class TableFile {
 public:
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // host_path: the file; `name` is the program's name for messages ("" = the path).
  static std::unique_ptr<TableFile> create(const std::string& host_path, const Structure& structure,
                                           const CreateOptions& options = {});
  // The structure is taken from the file when it has a header; a headerless file needs one.
  static std::unique_ptr<TableFile> open(const std::string& host_path, const Structure* structure = nullptr,
                                         const OpenOptions& options = {});

  const Structure& structure() const { return structure_; }
  const TableHeader& header() const { return header_; }
  const std::string& path() const { return path_; }
  bool is_null() const { return file_number_ == kNullFileNumber; }
  bool headerless() const { return headerless_; }
  bool variable_length() const { return header_.directory_levels != 0; }
  std::uint32_t record_length() const { return record_length_; }
  std::int64_t data_start() const { return header_.data_start; }
  std::uint32_t current_record() const { return current_; }
  std::uint16_t table_checksum() const { return header_.table_checksum; }

  // Record count: from the header, or for headerless files from the file length.
  std::uint32_t count();
  // Reads record n (1-based) into buffer (record_length() bytes); kRecordLive, kRecordDeleted
  // or kRecordMissing (past the end; buffer cleared). `length` gets the stored length.
  int read(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length = nullptr);
  // Rewrites record n. With `previous` (the copy read before) in network mode, a record that
  // another station changed meanwhile is not written: kRecordChangedElsewhere is returned and
  // `previous` gets the file's record. `length` is for variable-length records (0 = full).
  int write(std::uint32_t n, std::uint8_t* buffer, std::uint8_t* previous = nullptr, std::uint32_t length = 0);
  // Appends a record; returns its number.
  std::uint32_t append(std::uint8_t* buffer, std::uint32_t length = 0);
  // Appends without stamping the system fields (journal copies keep their own).
  std::uint32_t append_as_is(std::uint8_t* buffer, std::uint32_t length = 0);
  // Marks a record deleted or live again.
  void set_deleted(std::uint32_t n, bool deleted);
  bool is_deleted(const std::uint8_t* record) const;
  // Record checksum check of a record as read (false when the table has no checksums).
  bool checksum_fails(const std::uint8_t* record) const;

  // The extension table in the trailer block (tables whose structure has one), as stored.
  std::optional<ExtensionTable> extension_table();

  void read_header();
  void write_header();
  void flush();
  void close();

  // Test hook: called between an append's record write and its header write.
  static std::function<void()>& after_record_write();

 private:
  TableFile() = default;
  void fail(int number) const;
  void open_file(bool create);
  void open_container_for_create(const std::string& container, int member);
  void publish_in_container(int member);
  void refresh_container_limit();
  void open_rda(const Structure* given, const OpenOptions& options);
  void open_headerless(const Structure& given);
  void apply_scrambling(ScrambleMode mode, std::uint16_t salt);
  void setup_cache();
  std::uint32_t count_headerless();
  std::int64_t record_position(std::uint32_t n) const;
  int record_status(const std::uint8_t* record) const;
  int read_at(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length);
  void prepare_write(std::uint8_t* buffer, bool is_new, const std::uint8_t* old);
  void store_record(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t length, bool is_new);
  std::uint32_t append_record(std::uint8_t* buffer, std::uint32_t length, bool stamp);
  void journal_before_rewrite(const std::uint8_t* old, const std::uint8_t* fresh);
  void lock_header();
  void unlock_header();
  void close_file();

  std::string path_;
  Structure structure_;
  TableHeader header_;
  TableIO io_;
  RecordDirectory directory_;
  int file_number_ = -1;
  bool headerless_ = false;
  bool container_member_ = false;
  bool container_locked_ = false;
  bool network_ = false;
  bool write_header_ = true;
  bool header_locked_ = false;
  bool buffered_fill_ = false;
  bool checksums_ = false;
  std::uint32_t record_length_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t current_ = 0;
  int checksum_word_ = -1;
  std::uint16_t salt_ = 0;
  int scramble_trailer_mode_ = -1;  // headerless: mode in the 3-byte trailer, -1 none
  std::vector<std::uint8_t> scratch_;
};

}  // namespace telun::data
