// null_table.h — the driver of the virtual table "null.rda": no file, no records; writes
// and appends are taken and forgotten.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "data/table_file.h"

namespace telun::data {

// Acts as a table without storage: the count stays 0, a read reports a missing record, and writes
// and appends succeed without keeping anything. create and open share make and ignore their
// options.
class NullTable : public TableFile {
 public:
  static std::unique_ptr<TableFile> create(const std::string& host_path, const Structure& structure,
                                           const CreateOptions&) {
    return make(host_path, &structure);
  }
  static std::unique_ptr<TableFile> open(const std::string& host_path, const Structure* structure,
                                         const OpenOptions&) {
    return make(host_path, structure);
  }

  TableKind kind() const override { return TableKind::null; }
  std::uint32_t count() override { return 0; }
  // length may be null; when given it is set to 0. The buffer is zeroed over record_length_ bytes,
  // so it must hold that many even though no record is ever found.
  int read(std::uint32_t, std::uint8_t* buffer, std::uint32_t* length) override {
    if (length) *length = 0;
    std::memset(buffer, 0, record_length_);
    return kRecordMissing;
  }
  int write(std::uint32_t, std::uint8_t*, std::uint8_t*, std::uint32_t) override { return 0; }
  void set_deleted(std::uint32_t, bool) override {}
  bool is_deleted(const std::uint8_t*) const override { return false; }
  void close() override {}

 protected:
  std::uint32_t append_record(std::uint8_t*, std::uint32_t, bool) override { return 0; }

 private:
  static std::unique_ptr<TableFile> make(const std::string& host_path, const Structure* structure) {
    std::unique_ptr<NullTable> t(new NullTable());
    t->path_ = host_path;
    // open may pass no structure; the table then keeps its default one.
    if (structure) t->structure_ = *structure;
    return t;
  }
};

}  // namespace telun::data
