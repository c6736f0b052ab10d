// table_file.cpp — what every table driver inherits.
#include "data/table_file.h"

#include "shell/run_error.h"

namespace telun::data {

// Gives the drivers their shared defaults: one test hook for the whole process, a run read built
// on the virtual read(), and errors raised with the table's path.
std::function<void()>& TableFile::after_record_write() {
  static std::function<void()> hook;
  return hook;
}

std::uint32_t TableFile::read_run(std::uint32_t first, std::uint32_t count, std::uint8_t* buffer, int* states) {
  std::uint32_t n = 0;
  for (; n < count; ++n) {
    const int state = read(first + n, buffer + std::size_t(n) * record_length_);
    // The missing record's entry in `states` stays unwritten.
    if (state == kRecordMissing) break;
    states[n] = state;
  }
  return n;
}

void TableFile::fail(int number) const { raise_error(number, path_); }

}  // namespace telun::data
