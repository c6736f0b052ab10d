// record_scan.h — one pass over the live records of a table with one record buffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/table_file.h"

namespace telun::data {

// Reads the count again, then calls visit(record) for every live record in order, reading
// the records in runs of about 64 KiB; returns the count read.
template <class Visit>
std::uint32_t for_each_live_record(TableFile& file, Visit&& visit) {
  file.read_header();
  const std::uint32_t length = std::max<std::uint32_t>(file.record_length(), 1);
  const std::uint32_t run = std::max<std::uint32_t>(1, (64u << 10) / length);
  std::vector<std::uint8_t> records(std::size_t(run) * length);
  std::vector<int> states(run);
  const std::uint32_t count = file.count();
  for (std::uint32_t n = 1; n <= count;) {
    const std::uint32_t got = file.read_run(n, std::min(run, count - n + 1), records.data(), states.data());
    if (got == 0) break;
    for (std::uint32_t i = 0; i < got; ++i)
      if (states[i] == kRecordLive) visit(static_cast<const std::uint8_t*>(records.data() + std::size_t(i) * length));
    n += got;
  }
  return count;
}

}  // namespace telun::data
