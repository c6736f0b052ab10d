// index_maintenance.h — checking an attached index against its table and rebuilding it: for
// the index maintenance module and the table report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/attached_index.h"
#include "data/table_file.h"

namespace telun::data {

enum class IndexState {
  whole,        // in step with a fresh sort of the table
  unfinished,   // an update did not finish (the whole flag is clear)
  damaged,      // the definition is damaged (key length 0 or not matching its parts)
  differs,      // marked whole, yet it does not list what a fresh sort lists
};

struct IndexReport {
  std::string path;
  IndexState state = IndexState::whole;
  std::uint32_t key_length = 0;
  std::uint32_t entries = 0;  // live entries listed (0 when they cannot be listed)
};

// Compares the index with a fresh sort of the table's live records, under the update lock.
IndexReport check_attached_index(TableFile& table, AttachedIndex& index);
// A fresh sorted index from the table's live records; a damaged definition is error 255.
void rebuild_attached_index(TableFile& table, AttachedIndex& index);
// Each index the table keeps in its container, checked.
std::vector<IndexReport> check_container_indexes(TableFile& table);
// "whole", "unfinished", "damaged", "differs from the table".
const char* index_state_text(IndexState state);

}  // namespace telun::data
