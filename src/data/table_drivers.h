// table_drivers.h — what the table drivers share when they open a file: a handle of the
// shared open-file table that closes unless a driver takes it, and the header probe.
#pragma once

#include <cstdint>
#include <string>

#include "data/table_header.h"
#include "platform/os/files.h"

namespace telun::data {

// Opens through the shared open-file table; raises `error_number` when that fails.
class SharedHandle {
 public:
  SharedHandle(const std::string& host_path, bool create, int error_number, const std::string& program_name = {});
  ~SharedHandle();
  SharedHandle(const SharedHandle&) = delete;
  SharedHandle& operator=(const SharedHandle&) = delete;
  os::File& file() const;
  // Hands the handle to a driver, which closes it from then on.
  int take();

 private:
  int number_ = -1;
};

// Reads the header bytes at `base`: true when they form a table header, false for a file of
// records only; raises 58 (for `name`) when the header is cut short.
bool read_table_header(os::File& file, std::int64_t base, const std::string& name, TableHeader& out);

}  // namespace telun::data
