// index_maintenance.cpp — checking and rebuilding attached indexes.
#include "data/index_maintenance.h"

#include "shell/run_error.h"

namespace telun::data {

// Compares an index's listed record numbers with a fresh sort of its table and reports the
// outcome, for one index or for each one in a table's container. The update lock is held over the
// whole comparison, and a run error inside it becomes a result, so the unlock is still reached. A
// zero key length is reported before any locking.
IndexReport check_attached_index(TableFile& table, AttachedIndex& index) {
  IndexReport r;
  r.path = index.file().path();
  r.key_length = index.layout().key_length;
  if (r.key_length == 0) {
    r.state = IndexState::damaged;
    return r;
  }
  index.lock_updates();
  try {
    // An unfinished index is not walked, so its entry count stays 0.
    if (!index.consistent()) {
      r.state = IndexState::unfinished;
    } else {
      const auto listed = index.record_numbers();
      r.entries = std::uint32_t(listed.size());
      // Order matters as well as content: 1, 3, 2 differs from 1, 2, 3.
      if (listed != index.fresh_order(table)) r.state = IndexState::differs;
    }
  } catch (const RunError&) {
    // entries that cannot be walked (a chain out of the file, a loop)
    r.state = IndexState::differs;
  }
  index.unlock_updates();
  return r;
}

void rebuild_attached_index(TableFile& table, AttachedIndex& index) { index.rebuild(table); }

std::vector<IndexReport> check_container_indexes(TableFile& table) {
  std::vector<IndexReport> out;
  for (const std::string& path : container_index_paths(table)) {
    auto index = AttachedIndex::open(path, true);
    out.push_back(check_attached_index(table, *index));
  }
  return out;
}

const char* index_state_text(IndexState state) {
  switch (state) {
    case IndexState::whole: return "whole";
    case IndexState::unfinished: return "unfinished";
    case IndexState::damaged: return "damaged";
    default: return "differs from the table";
  }
}

}  // namespace telun::data
