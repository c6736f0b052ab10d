// stored_table.h — what the drivers of tables kept in a file share: the file and its I/O,
// scrambling, record status and checksums, reading and rewriting records.
#pragma once

#include <cstdint>
#include <string>

#include "data/table_file.h"
#include "data/table_io.h"

namespace telun::data {

class StoredTable : public TableFile {
 public:
  int read(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length = nullptr) override;
  std::uint32_t read_run(std::uint32_t first, std::uint32_t count, std::uint8_t* buffer, int* states) override;
  int write(std::uint32_t n, std::uint8_t* buffer, std::uint8_t* previous = nullptr, std::uint32_t length = 0) override;
  void set_deleted(std::uint32_t n, bool deleted) override;
  bool is_deleted(const std::uint8_t* record) const override;
  bool checksum_fails(const std::uint8_t* record) const override;
  os::File* os_file() const override { return io_.file(); }
  std::int64_t base() const override { return io_.base(); }

 protected:
  // Takes the name and structure of a new table; raises 264 for a structure no table can
  // be created from.
  void begin_create(const std::string& host_path, const Structure& s, const CreateOptions& options);
  // Takes over a handle of the shared open-file table; the table lies at `base` in it and
  // may not grow to `limit` (0: no limit).
  void attach(int file_number, std::int64_t base, std::int64_t limit = 0);
  // Opens path_ through the shared open-file table (error 326 when creating, else 44).
  void open_file(bool create);
  void apply_scrambling(ScrambleMode mode, std::uint16_t salt);
  virtual void setup_cache();
  // Locks a region of the file, waiting up to the lock wait setting; raises 28.
  void lock_waiting(std::int64_t offset, std::int64_t length);
  // Gives up the file (locks included) without writing anything.
  virtual void release();
  // close() for destructors, which cannot report: close() explicitly to see the error.
  void close_quietly();
  // Learns what another station may have appended (before a read past the known end).
  virtual void refresh_count() = 0;
  // Position (from the table base) and stored length of record n of a variable-length table.
  virtual void locate_variable(std::uint32_t, std::int64_t&, std::uint32_t&) {}
  // Writes a record's bytes at its place.
  virtual void store_record(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t length, bool is_new);
  // A rewrite changed the table checksum by `change`.
  virtual void after_rewrite(std::uint16_t) {}

  std::int64_t record_position(std::uint32_t n) const {
    return std::int64_t(header_.data_start) + std::int64_t(n - 1) * record_length_;
  }
  // The bytes of a record to store: all of it, or of a variable-length record at least the
  // fixed part.
  std::uint32_t stored_length(std::uint32_t length) const;
  int read_at(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length);
  // Stamps the system fields and the record checksum, keeping the table checksum.
  void prepare_write(std::uint8_t* buffer, bool is_new, const std::uint8_t* old);
  void journal_before_rewrite(const std::uint8_t* old, const std::uint8_t* fresh);

  TableIO io_;
  int file_number_ = -1;
  bool network_ = false;
  bool write_header_ = true;
  bool checksums_ = false;
  int checksum_word_ = -1;
  std::uint16_t salt_ = 0;
};

}  // namespace telun::data
