// table_file.cpp — what every table driver inherits.
#include "data/table_file.h"

#include "shell/run_error.h"

namespace telun::data {

std::function<void()>& TableFile::after_record_write() {
  static std::function<void()> hook;
  return hook;
}

void TableFile::fail(int number) const { raise_error(number, path_); }

}  // namespace telun::data
