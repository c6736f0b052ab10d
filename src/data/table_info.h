// table_info.h — the `--table-info FILE` command: a table's header, structure and record
// count, with every record's checksum verified.
#pragma once

#include <cstdio>
#include <string>

namespace telun::data {

// Returns the exit code: 0 when the table opens and every checksum holds, else 1.
int print_table_info(const std::string& host_path, std::FILE* out, std::FILE* err);

}  // namespace telun::data
