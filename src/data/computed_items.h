// computed_items.h — hooks through which the expression layer compiles and evaluates the
// computed items (type 6) of structures. Until it fills them, items keep only their text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace telun::data {

class Structure;

struct ComputedItemHooks {
  // Compiles an expression for a result kind (decimal places × 100 + 2); empty on failure.
  std::function<std::vector<std::uint8_t>(const std::string& text, int result_kind)> compile;
  // Evaluates the item `field` of a structure against a record; returns its text.
  std::function<std::string(const Structure& structure, int field, const std::uint8_t* record)> evaluate;
};

ComputedItemHooks& computed_item_hooks();

// The compiled code of an item for its subtype: subtype 1 gets the 4-byte prefix 0x81 ...;
// without a compiler hook the code is empty.
std::vector<std::uint8_t> compile_computed_item(const std::string& text, int subtype, int decimals);

}  // namespace telun::data
