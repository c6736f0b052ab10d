// headerless_table.h — the driver of headerless files: fixed-length records from offset 0
// described only by their structure, counted from the file up to the first end mark, with
// the 6-byte end mark after an appended record and the 3-byte trailer of a scrambled file.
#pragma once

#include <array>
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
  // Every append leaves the file whole (records, end mark, trailer): close writes nothing.
  void close() override;

 protected:
  void refresh_count() override { count(); }
  std::uint32_t append_record(std::uint8_t* buffer, std::uint32_t length, bool stamp) override;

 private:
  HeaderlessTable() = default;
  void open_records();
  bool find_trailer(std::int64_t length);
  // The number of the first slot at or after `from` whose first word is the end mark; -1 when none.
  std::int64_t find_end_mark(std::int64_t from, std::int64_t usable);
  std::uint32_t count_records();

  bool has_trailer_ = false;
  std::array<std::uint8_t, 3> trailer_{};  // as read: salt high byte, random bits and mode, salt low byte
};

}  // namespace telun::data
