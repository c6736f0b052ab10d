// table_conditions.h — record conditions over the fields of an open table: `_find`,
// `_search` and `.fnd` compile them once and test records against them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/structure.h"
#include "data/table_vars.h"
#include "lang/value/record_conditions.h"

namespace telun::data {

class TableCondition {
 public:
  // Compiles the condition at pos (after its opening parenthesis); field names are the
  // table's, with or without the table's name in front.
  TableCondition(OpenTable& table, std::string_view text, std::size_t& pos);
  bool matches(const std::uint8_t* record);
  const lang::RecordCondition& compiled() const { return condition_; }

 private:
  struct Used {
    int field = 0;
    Field descriptor;
    std::uint32_t offset = 0;  // in the view
    std::uint32_t length = 0;
    bool number = false;
    bool raw = false;  // a stored text copied as it stands
  };
  class Fields;
  class View;
  OpenTable& table_;
  std::vector<Used> used_;
  std::vector<std::uint8_t> view_;
  lang::RecordCondition condition_;
};

}  // namespace telun::data
