// journal.h — journal tables: earlier contents of rewritten records of `+` tables.
#pragma once

#include <cstdint>
#include <string>

#include "data/structure.h"

namespace telun::data {

// The journal's name: the table's with the last three characters of the extension "zur".
std::string journal_path(const std::string& table_path);
// Appends a record as it is (its system fields unchanged), creating the journal on first use.
void append_to_journal(const std::string& table_path, const Structure& s, const std::uint8_t* record,
                       std::uint32_t length);

}  // namespace telun::data
