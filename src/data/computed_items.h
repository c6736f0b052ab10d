// computed_items.h — computed items (type 6) of structures: their compiled code, their
// value for a record, and the hooks through which the language's evaluators provide both.
//
// An item's value comes from its expression text, evaluated against the record with the
// record's fields bound by name; the compiled code kept in the structure is the checked,
// code-page-converted text behind a 2-byte result kind (decimal places × 100 + 2), or, for
// subtype 1 (a condition over the record's fields), behind the 4-byte prefix 0x81 0 0 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lang/value/value.h"

namespace telun::data {

class Structure;

struct ComputedItemHooks {
  // Checks and compiles an item's text; subtype 1 is a record condition, others an
  // expression of the result kind. Raises the evaluator's error on bad text.
  std::function<std::vector<std::uint8_t>(const std::string& text, int subtype, int result_kind)> compile;
  // The value of item `field` of a structure for a record.
  std::function<lang::Value(const Structure& structure, int field, const std::uint8_t* record,
                            std::uint32_t record_length)>
      evaluate;
};

ComputedItemHooks& computed_item_hooks();
// Fills the hooks from the language's value and record-condition evaluators.
void install_computed_items();

inline constexpr std::uint8_t kConditionPrefix = 0x81;

// The compiled code of an item; empty without a compiler hook.
std::vector<std::uint8_t> compile_computed_item(const std::string& text, int subtype, int decimals);

// The value of computed item `field` for a record; an empty string without the hooks.
lang::Value computed_value(const Structure& s, int field, const std::uint8_t* record, std::uint32_t record_length);
// Its text: numbers with the item's decimal places, conditions as "y" or "n".
std::string computed_value_text(const Structure& s, int field, const std::uint8_t* record,
                                std::uint32_t record_length);

}  // namespace telun::data
