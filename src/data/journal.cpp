// journal.cpp — appending to the journal table of a table.
#include "data/journal.h"

#include <vector>

#include "data/table_file.h"
#include "platform/os/files.h"

namespace telun::data {

// Adds a record as it stands to a second table kept beside the first. The append derives that
// table's path from the first one's, opens it or, on first use, creates it from the given
// structure, writes one record and closes it, so no journal handle outlives the call.
std::string journal_path(const std::string& table_path) {
  const std::size_t dot = table_path.rfind('.');
  const std::size_t slash = table_path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return table_path + ".zur";
  std::string ext = table_path.substr(dot + 1);
  if (ext.size() < 3) return table_path.substr(0, dot + 1) + "zur";
  // A longer extension keeps its start: `x.abcd` gives `x.azur`.
  return table_path.substr(0, table_path.size() - 3) + "zur";
}

void append_to_journal(const std::string& table_path, const Structure& s, const std::uint8_t* record,
                       std::uint32_t length) {
  const std::string path = journal_path(table_path);
  std::unique_ptr<TableFile> journal = os::file_exists(path) ? TableFile::open(path) : TableFile::create(path, s);
  std::vector<std::uint8_t> copy(record, record + journal->record_length());
  journal->append_as_is(copy.data(), length);
  journal->close();
}

}  // namespace telun::data
