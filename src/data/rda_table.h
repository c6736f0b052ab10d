// rda_table.h — the driver of ".rda" tables: the 104-byte header, the structure block and
// trailer, the record directory of variable-length records, the header lock and appends
// under it, the write-behind buffer of a table being filled, and the change map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/record_directory.h"
#include "data/stored_table.h"

namespace telun::data {

class RdaTable : public StoredTable {
 public:
  ~RdaTable() override;
  static std::unique_ptr<TableFile> create(const std::string& host_path, const Structure& structure,
                                           const CreateOptions& options);
  // The table at the base of an open handle, whose header bytes were read as `raw`.
  static std::unique_ptr<TableFile> open(const std::string& host_path, int file_number, const TableHeader& raw,
                                         const Structure* structure, const OpenOptions& options);

  TableKind kind() const override { return TableKind::rda; }
  std::uint32_t count() override { return header_.record_count; }
  std::optional<ExtensionTable> extension_table() override;
  bool read_trailer(std::uint8_t* out, std::size_t n) override;
  bool write_trailer(const std::uint8_t* data, std::size_t n) override;
  void lock_header() override;
  void unlock_header() override;
  void read_header() override;
  void write_header() override;
  void flush() override;
  void close() override;

 protected:
  RdaTable() = default;
  // Writes the header, structure block, trailer, directory root and change map of a new
  // table at the base; `flags` are added to the header's table flags.
  void write_new_table(const CreateOptions& options, std::uint16_t flags);
  // The rest of a create once the table is written.
  void finish_create(const CreateOptions& options);
  void open_with_header(const TableHeader& raw, const Structure* given, const OpenOptions& options);
  // Takes a header read again from the file.
  virtual void adopt_header(const TableHeader& fresh);
  // Before the table grows: a container member learns where the next member begins.
  virtual void before_growth() {}
  // Whether close resizes the change map's blocks (a container's map is the container's).
  virtual bool owns_change_map() const { return true; }

  void setup_cache() override;
  void release() override;
  void refresh_count() override { read_header(); }
  void locate_variable(std::uint32_t n, std::int64_t& position, std::uint32_t& length) override;
  void store_record(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t length, bool is_new) override;
  void after_rewrite(std::uint16_t change) override;
  std::uint32_t append_record(std::uint8_t* buffer, std::uint32_t length, bool stamp) override;

  RecordDirectory directory_;
  bool header_locked_ = false;
  bool buffered_fill_ = false;

 private:
  std::uint32_t append_unobserved(std::uint8_t* buffer, std::uint32_t length, bool stamp);
  void store_variable(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t length, bool is_new);
  void resize_change_map();
};

}  // namespace telun::data
