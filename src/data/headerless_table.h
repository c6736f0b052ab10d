// headerless_table.h — the driver of headerless files: fixed-length records from offset 0
// described only by their structure, counted from the file's length, with the 6-byte end
// mark after an appended record and the 3-byte trailer of a scrambled file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/stored_table.h"

namespace telun::data {

class HeaderlessTable : public StoredTable {
 public:
  ~HeaderlessTable() override;
  static std::unique_ptr<TableFile> create(const std::string& host_path, const Structure& structure,
                                           const CreateOptions& options);
  // The records at `base` of an open handle (a member of a container when base is not 0).
  static std::unique_ptr<TableFile> open(const std::string& host_path, int file_number, std::int64_t base,
                                         std::int64_t limit, const Structure& structure, const OpenOptions& options);

  TableKind kind() const override { return TableKind::headerless; }
  std::uint32_t count() override;
  void close() override;

 protected:
  void refresh_count() override { count(); }
  bool is_end_mark(const std::uint8_t* record) const override;
  std::uint32_t append_record(std::uint8_t* buffer, std::uint32_t length, bool stamp) override;

 private:
  HeaderlessTable() = default;
  void open_records();
  std::uint32_t count_records();

  int trailer_mode_ = -1;  // the scrambling mode in the 3-byte trailer, -1 none
};

}  // namespace telun::data
