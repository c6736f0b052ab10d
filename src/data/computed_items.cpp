// computed_items.cpp — the computed-item hooks and the compiled-code form of an item.
#include "data/computed_items.h"

namespace telun::data {

ComputedItemHooks& computed_item_hooks() {
  static ComputedItemHooks hooks;
  return hooks;
}

std::vector<std::uint8_t> compile_computed_item(const std::string& text, int subtype, int decimals) {
  const auto& compile = computed_item_hooks().compile;
  if (!compile) return {};
  std::vector<std::uint8_t> code = compile(text, decimals * 100 + 2);
  if (subtype == 1) code.insert(code.begin(), {0x81, 0, 0, 0});
  return code;
}

}  // namespace telun::data
