// builtins_misc.cpp — random numbers, keys and hot keys, variables by name, calls of TELUN
// code, and the functions that hand over to other subsystems through hooks.
#include <string>
#include <vector>

#include "input/key_names.h"
#include "lang/vm/builtin_args.h"
#include "lib/builtin_functions.h"
#include "lang/vm/builtins.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "platform/os/clock.h"
#include "shell/config.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

constexpr std::int64_t kTickMs = 55;

std::uint32_t tick_count() { return static_cast<std::uint32_t>(os::monotonic_ms() / kTickMs); }

// The generator behind rand: a 15-bit linear congruential sequence, seeded on first use.
struct RandomGenerator {
  bool seeded = false;
  std::uint32_t state = 0;
  std::uint32_t next() {
    if (!seeded) {
      state = tick_count();
      seeded = true;
    }
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
  }
};
thread_local RandomGenerator random_generator;

[[noreturn]] void unavailable(const BuiltinArgs& args) { raise_error(kErrNotAvailable, std::string(args.function())); }

template <class Hook>
const Hook& need_hook(const Hook& hook, const BuiltinArgs& args) {
  if (!hook) unavailable(args);
  return hook;
}

// A label for call and gsb: letters, digits and `_` only (after an optional `.`), so that the
// text can only name a label and never add to the statement it is put into.
std::string label_argument(BuiltinArgs& args) {
  std::string label = args.text();
  while (!label.empty() && label.back() == ' ') label.pop_back();
  if (!label.empty() && label[0] == '.') label.erase(0, 1);
  if (label.empty() || !name_start(static_cast<unsigned char>(label[0]))) args.fail();
  for (const char c : label) {
    const auto u = static_cast<unsigned char>(c);
    if (!(name_start(u) || (u >= '0' && u <= '9'))) args.fail();
  }
  return label;
}

Lookup find_variable(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos == text.size() || !(name_start(static_cast<unsigned char>(text[pos])) || text[pos] == '<')) return {};
  const std::string name = read_name(text, pos, [](std::string_view t, std::size_t& p) {
    return static_cast<std::int64_t>(rescale(eval_number(t, p), 0).v);
  });
  return variables().find(name);
}

}  // namespace

std::vector<int>& hot_key_list() {
  static std::vector<int> keys;
  return keys;
}

Value fn_rand(BuiltinArgs& args) {
  const std::int64_t lo = args.integer(INT32_MIN, INT32_MAX);
  const std::int64_t hi = args.integer(INT32_MIN, INT32_MAX);
  const std::uint32_t r1 = random_generator.next();
  const std::uint32_t r2 = random_generator.next();
  const std::uint32_t p = (tick_count() + 1) * r1 * r2;
  const std::int64_t span = hi + 1 - lo;
  // The product is at most 2^32 * 2^33: it fits when computed from the 64-bit halves.
  const __int128 offset = (static_cast<__int128>(p) * span) >> 32;
  const std::int64_t result = lo + static_cast<std::int64_t>(offset);
  return integer_result(result < lo ? lo : result);
}

Value fn_key(BuiltinArgs& args) {
  const std::int64_t wait = args.integer();
  const BuiltinHooks& hooks = builtin_hooks();
  if (wait == 0) return integer_result(need_hook(hooks.key_waiting, args)());
  return integer_result(need_hook(hooks.wait_key, args)());
}

// hkey("27,$F1,-$ESC"): the hot key list; ends at the first item of another form.
Value fn_hkey(BuiltinArgs& args) {
  const std::string text = args.text();
  std::vector<int> keys;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view item = std::string_view(text).substr(pos, end - pos);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    const bool negated = !item.empty() && item.front() == '-';
    if (negated) item.remove_prefix(1);
    std::optional<int> code;
    if (!item.empty() && item.front() == '$' && (item.size() == 3 || item.size() == 4)) {
      if (const auto c = input::key_code_of(item.substr(1))) code = static_cast<int>(*c);
    } else if (!item.empty() && item.size() <= 6 && item.find_first_not_of("0123456789") == std::string_view::npos) {
      code = std::stoi(std::string(item));
    }
    if (!code) break;
    keys.push_back(negated ? -*code : *code);
    pos = end + 1;
  }
  hot_key_list() = std::move(keys);
  return integer_result(0);
}

Value fn_atpn(BuiltinArgs& args) {
  const Lookup found = find_variable(args.text());
  if (!found.found) return integer_result(0);
  if (found.type == VarType::number) return Value::of(variables().number_at(found.value));
  if (found.type == VarType::logical) return integer_result(variables().logical_at(found.value) ? 1 : 0);
  return integer_result(0);
}

// atps(name): the text of the variable whose name is the text ("" when there is none).
Value fn_atps(BuiltinArgs& args) {
  const Lookup found = find_variable(args.text());
  if (!found.found) return text_result("");
  VariableArea& area = variables();
  switch (found.type) {
    case VarType::string: return text_result(std::string(area.string_at(found.value)));
    case VarType::number: return text_result(number_text(area.number_at(found.value)));
    case VarType::logical: return text_result(area.logical_at(found.value) ? "y" : "n");
    default: return text_result("");
  }
}

Value fn_call(BuiltinArgs& args) {
  const std::string label = label_argument(args);
  need_hook(builtin_hooks().run_statement, args)(".call " + label + "()");
  return integer_result(0);
}

Value fn_gsb(BuiltinArgs& args) {
  const std::string label = label_argument(args);
  need_hook(builtin_hooks().run_statement, args)(".gosub " + label);
  return integer_result(0);
}

Value fn_dbg(BuiltinArgs& args) {
  const bool on = args.integer() != 0;
  need_hook(builtin_hooks().debugger, args)(on);
  return integer_result(0);
}

Value fn_prnt(BuiltinArgs& args) {
  const Value item = args.any();
  const int width = static_cast<int>(args.integer(0, 32767));
  const std::string letter = args.text();
  const auto& format = need_hook(builtin_hooks().format_item, args);
  return text_result(format(item, width, letter.empty() ? ' ' : letter[0]));
}

Value fn_sum(BuiltinArgs& args) {
  const std::string request = args.text();
  return Value::of(need_hook(builtin_hooks().table_sum, args)(request));
}

Value fn_dialog(BuiltinArgs& args) {
  std::vector<Value> values;
  while (args.more()) values.push_back(args.any());
  return Value::of(need_hook(builtin_hooks().dialog, args)(args.function(), values));
}

Value fn_refr(BuiltinArgs&) {
  if (const auto& refresh = builtin_hooks().refresh_screen) refresh();
  return integer_result(0);
}

// smem(): the free bytes of the variable area.
Value fn_smem(BuiltinArgs&) {
  const VariableArea& area = variables();
  return integer_result(static_cast<std::int64_t>(area.capacity() - area.used()));
}

// brv(n): the attribute of colour slot n, as $cNN reads it.
Value fn_brv(BuiltinArgs& args) {
  return integer_result(shell::color_slot_attribute(shell::config(), static_cast<int>(args.integer(0, 255))));
}

Value fn_unavailable(BuiltinArgs& args) { unavailable(args); }

}  // namespace telun::lang
