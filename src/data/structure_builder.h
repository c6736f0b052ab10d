// structure_builder.h — lays out the memory form of a structure from a list of fields with
// their value lists and computed items.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/structure.h"

namespace telun::data {

struct FieldDef {
  Field field;                                   // aux of types 6 and 9 is filled by the builder
  std::vector<std::pair<int, std::string>> list; // type 9: its own value list
  bool shares_previous_list = false;             // type 9 with width 0
  std::string expression;                        // type 6
  std::vector<std::uint8_t> compiled;            // type 6
  int code_page = 0;                             // word 0 bits 12..15 of text types
};

struct StructureDef {
  std::uint16_t flags = 0;
  int name_words = 1;
  std::uint32_t record_words = 0;
  std::uint32_t record_bytes = 0;
  std::uint16_t carried3 = 0;
  std::uint32_t carried4 = 0;
  std::uint16_t first_group = 0, memo_kind = 0, first_long = 0, long_count = 0;
  std::uint16_t directory = 0;
  std::uint32_t fixed_bytes = 0;
  int user_fields = 0;                           // fields beyond these are the system fields
  std::vector<FieldDef> fields;
};

Structure build_structure(const StructureDef& def);

// Appends "#cv", "#dv", "#dz" and "#au" at the end of the record.
void add_system_fields(StructureDef& def);

// Writes a space-padded name into descriptor words.
void put_name(std::vector<std::uint16_t>& words, std::size_t at, const std::string& name, int name_words);

}  // namespace telun::data
