// record_scan.h — one pass over the live records of a table with one record buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "data/table_file.h"

namespace telun::data {

// Reads the count again, then calls visit(record) for every live record in order; returns
// the count read.
template <class Visit>
std::uint32_t for_each_live_record(TableFile& file, Visit&& visit) {
  file.read_header();
  std::vector<std::uint8_t> record(file.record_length());
  const std::uint32_t count = file.count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    const int state = file.read(n, record.data());
    if (state == kRecordMissing) break;
    if (state == kRecordLive) visit(static_cast<const std::uint8_t*>(record.data()));
  }
  return count;
}

}  // namespace telun::data
