// computed_items.cpp — the computed-item hooks and the compiled-code form of an item.
#include "data/computed_items.h"

#include "data/structure.h"
#include "lang/value/expr_value.h"

namespace telun::data {

// Gives access to computed items through two callables held in one static object, so installing
// them once serves every later call. A missing compiler yields empty code and a missing evaluator
// an empty text value, not an error.
ComputedItemHooks& computed_item_hooks() {
  static ComputedItemHooks hooks;
  return hooks;
}

std::vector<std::uint8_t> compile_computed_item(const std::string& text, int subtype, int decimals) {
  const auto& compile = computed_item_hooks().compile;
  if (!compile) return {};
  // Packs the decimal places into the result kind: 3 decimals give 3 * 100 + 2 = 302.
  return compile(text, subtype, decimals * 100 + 2);
}

lang::Value computed_value(const Structure& s, int field, const std::uint8_t* record, std::uint32_t record_length) {
  const auto& evaluate = computed_item_hooks().evaluate;
  if (!evaluate) return lang::Value::of_text({});
  return evaluate(s, field, record, record_length);
}

std::string computed_value_text(const Structure& s, int field, const std::uint8_t* record,
                                std::uint32_t record_length) {
  const lang::Value v = computed_value(s, field, record, record_length);
  if (v.is_logical()) return v.yes ? "y" : "n";
  if (v.is_string()) return v.text;
  return lang::number_text(v.num);
}

}  // namespace telun::data
