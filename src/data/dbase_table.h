// dbase_table.h — the driver of dBase and FoxBase tables (".dbf"): the header's count,
// data start and record length, the deletion byte as the record status, appends under the
// header lock, and the memo file with the memo texts.
#pragma once

#include <memory>
#include <string>

#include "data/dbase_header.h"
#include "data/dbase_memo.h"
#include "data/stored_table.h"

namespace telun::data {

class DbfTable : public StoredTable {
 public:
  ~DbfTable() override;
  static bool claims(const std::string& host_path);
  // A new ".dbf" (and memo file) for the structure; the table's structure is then the one
  // its header stands for. Error 111 when no field can be stored, 120 for the memo file.
  static std::unique_ptr<TableFile> create(const std::string& host_path, const Structure& structure,
                                           const CreateOptions& options);
  static std::unique_ptr<TableFile> open(const std::string& host_path, const Structure* structure,
                                         const OpenOptions& options);

  TableKind kind() const override { return TableKind::dbase; }
  const DbfHeader& dbf_header() const { return dbf_; }
  const std::string& memo_path() const { return memo_path_; }
  std::uint32_t count() override { return header_.record_count; }
  int read(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length = nullptr) override;
  void set_deleted(std::uint32_t n, bool deleted) override;
  bool is_deleted(const std::uint8_t* record) const override { return record_length_ && (record[0] & 2); }
  void lock_header() override;
  void unlock_header() override;
  void read_header() override;
  void write_header() override;
  void close() override;

  // A field's text in the run time's code page, trailing blanks removed (and leading ones
  // of other fields than plain text); memo fields give their memo's text ("" for none).
  std::string text(const std::uint8_t* record, int field);
  // Stores text into a field of a record buffer (cut or blank-padded, numbers on the right);
  // a memo field gets new memo text written at once (ten blanks for an empty one).
  void set_text(std::uint8_t* record, int field, const std::string& text);

 protected:
  void refresh_count() override { read_header(); }
  void store_record(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t length, bool is_new) override;
  std::uint32_t append_record(std::uint8_t* buffer, std::uint32_t length, bool stamp) override;
  void release() override;

 private:
  DbfTable() = default;
  void take_header(const DbfHeader& h);
  bool open_memo(bool writable);
  int code_page() const { return dbf_code_page(dbf_.language_driver); }

  DbfHeader dbf_;
  DbfMemoFile memo_;
  std::string memo_path_;
  bool header_locked_ = false;
};

}  // namespace telun::data
