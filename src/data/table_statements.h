// table_statements.h — the statements of table access, registered in one place, and the
// record reads and writes they share with the table views.
#pragma once

#include <cstdint>

#include "data/table_vars.h"

namespace telun::data {

// Registers the table statements (class 13), their short forms (class 20) and .newrda/.oldrda.
void register_table_statements();

// $nul, $veta and $stav after a record command.
void set_status(const OpenTable& t, bool ok);
// Reads record n into the buffer; step +1 or -1 passes over deleted records that way, step 0
// reads n itself (error 58 past the count).
bool read_record(OpenTable& t, std::int64_t n, int step);
// Writes the field variables as record n (-1 the current one; 0 or past the count appends).
// A rewrite of a record another station changed is refused: false, $exstat 42, and the
// fields hold the record as the file has it.
bool write_record(OpenTable& t, std::int64_t n);

}  // namespace telun::data
