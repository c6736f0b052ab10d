// computed_evaluator.cpp — computed items through the language's evaluators: expressions
// run in a variable level of their own that binds the record's fields by name, conditions
// run as record conditions over the record (numeric fields through a converted copy).
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "data/computed_items.h"
#include "data/field_numbers.h"
#include "data/field_types.h"
#include "data/field_values.h"
#include "data/structure.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/letters.h"
#include "lang/value/record_conditions.h"
#include "lang/value/variables.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// A field as an expression sees it: its folded name, with an index as three digits.
struct Binding {
  int field = 0;
  std::string name;
};

// A numeric field of a condition: where its number lies in the converted copy.
struct NumberSlot {
  int field = 0;
  std::uint32_t offset = 0;
};

// Filled once by compile_for and then shared as const between evaluations. A condition uses
// record_condition, number_slots and converted_bytes; an expression uses the two prepared forms,
// text_end and bindings.
struct CompiledItem {
  bool condition = false;
  int places = 0;
  lang::Prepared expression;
  lang::Prepared string_expression;  // the same text as a string expression (`|` joins), when it is one
  std::size_t text_end = 0;          // where the text ends, trailing blanks left out
  std::vector<Binding> bindings;
  lang::RecordCondition record_condition;
  std::vector<NumberSlot> number_slots;
  std::size_t converted_bytes = 0;
};

std::string fold_name(std::string_view name) {
  std::string out;
  for (const char c : name) out.push_back(char(lang::fold_base_lower(static_cast<unsigned char>(c))));
  return out;
}

bool name_char(unsigned char c) { return lang::is_letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$'; }

// Every name-like word of an expression, folded.
std::set<std::string> words_of(std::string_view text) {
  std::set<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A word starts only where the character before it cannot belong to a name, so in "2a+b" the
    // "a" is passed over and only "b" is taken.
    if (!lang::name_start(c) || (i > 0 && name_char(static_cast<unsigned char>(text[i - 1])))) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && name_char(static_cast<unsigned char>(text[i]))) ++i;
    out.insert(fold_name(text.substr(start, i - start)));
  }
  return out;
}

bool holds_number(const Field& f) {
  return !is_text_type(f.type) && f.type != kComputed && field_bytes(f) > 0;
}

std::vector<Binding> bindings_for(const Structure& s, int item, std::string_view text) {
  const std::set<std::string> words = words_of(text);
  std::vector<Binding> out;
  for (int i = 0; i < s.field_count(); ++i) {
    const Field f = s.field(i);
    // The item itself and other computed fields are never bound, so evaluating one item does not
    // set off the evaluation of another.
    if (i == item || f.type == kComputed || f.name.empty()) continue;
    std::string name = fold_name(f.name);
    // The word is looked up before the index digits are added, so one mention of an indexed name
    // binds all its elements: "x" in the text binds x001, x002 and so on, as far as the structure
    // has them.
    if (!words.count(name)) continue;
    if (f.index >= 0) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%03d", f.index);
      name += digits;
    }
    out.push_back({i, std::move(name)});
  }
  return out;
}

// Names of a condition resolve to the record's text fields and to numbers in the copy.
class StructureFields final : public lang::FieldResolver {
 public:
  StructureFields(const Structure& s, CompiledItem& item) : s_(s), item_(item) {}
  // Called while the condition is compiled, and it writes to the item: each numeric field met for
  // the first time gets a slot. The name must arrive folded, since only the structure's side is
  // folded here; the first field that matches wins.
  std::optional<lang::FieldDescriptor> field(std::string_view name) override {
    for (int i = 0; i < s_.field_count(); ++i) {
      const Field f = s_.field(i);
      if (f.type == kComputed || fold_name(f.name) != name) continue;
      if (!holds_number(f)) {
        // Text is read straight from the table record, at the field's own offset; the last member
        // false selects that record, true the converted copy.
        return lang::FieldDescriptor{0, std::uint32_t(f.byte_offset()), field_bytes(f), lang::FieldKind::text, 0, false};
      }
      const auto size = std::uint32_t(lang::number_format().size());
      // A field named twice keeps its first slot, so it is converted once per record. New slots
      // follow each other: the first lies at 0, the second at one number's size, and
      // converted_bytes ends as the length of the copy.
      for (const NumberSlot& slot : item_.number_slots)
        if (slot.field == i) return lang::FieldDescriptor{0, slot.offset, size, lang::FieldKind::number, 0, true};
      const auto offset = std::uint32_t(item_.converted_bytes);
      item_.number_slots.push_back({i, offset});
      item_.converted_bytes += size;
      return lang::FieldDescriptor{0, offset, size, lang::FieldKind::number, 0, true};
    }
    return std::nullopt;
  }

 private:
  const Structure& s_;
  CompiledItem& item_;
};

// Any name is a field while an item is checked before its structure exists.
class AnyFields final : public lang::FieldResolver {
 public:
  std::optional<lang::FieldDescriptor> field(std::string_view) override {
    return lang::FieldDescriptor{0, 0, 1, lang::FieldKind::text, 0, false};
  }
};

class ItemRecord final : public lang::RecordSource {
 public:
  // Holds views only, so the record and the converted copy must outlive the evaluation that uses
  // them.
  ItemRecord(std::string_view record, std::string_view converted) : record_(record), converted_(converted) {}
  std::string_view record(int, bool extended) override { return extended ? converted_ : record_; }

 private:
  std::string_view record_, converted_;
};

lang::RecordCondition compile_condition(std::string_view text, lang::FieldResolver& fields) {
  const std::string wrapped = std::string(text) + ")";
  std::size_t pos = 0;
  return lang::compile_record_condition(wrapped, pos, fields);
}

std::shared_ptr<const CompiledItem> compile_for(const Structure& s, int field) {
  const Field f = s.field(field);
  const std::string text = s.computed_text(field);
  auto item = std::make_shared<CompiledItem>();
  item->places = f.decimals;
  item->condition = f.subtype == 1;
  if (item->condition) {
    StructureFields fields(s, *item);
    item->record_condition = compile_condition(text, fields);
  } else {
    item->expression = lang::prepare_value(text, 0);
    // A text that is valid only as a value expression is still accepted: the failure leaves
    // string_expression empty, which evaluate_expression tests before it falls back to it.
    try {
      item->string_expression = lang::prepare_string(text, 0);
    } catch (const RunError&) {
      // not a string expression
    }
    // For a text of blanks only, find_last_not_of gives npos and adding 1 wraps to 0, so nothing
    // counts as left over. "a+b" with two trailing blanks gives 3.
    item->text_end = text.find_last_not_of(' ') + 1;
    item->bindings = bindings_for(s, field, text);
  }
  return item;
}

// Items compiled once per structure layout and text.
std::shared_ptr<const CompiledItem> compiled(const Structure& s, int field) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const CompiledItem>> cache;
  const std::size_t from = hw::kHeaderWords, to = s.descriptor_offset(s.field_count());
  // The key holds everything the compiled item depends on: field number, text and the raw
  // descriptor words of the fields. Tables of equal layout share an item, and a changed layout or
  // text gets a new one. Offsets count 16-bit words, hence the factor 2.
  std::string key = std::to_string(field) + ':' + s.computed_text(field) + '\x01';
  key.append(reinterpret_cast<const char*>(s.words().data() + from), (to - from) * 2);
  {
    std::lock_guard lock(mutex);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
  }
  // Compiled outside the lock, so a slow compile does not hold up other threads. Two threads may
  // compile the same item; emplace keeps the first, and the other caller uses its own equal copy.
  auto item = compile_for(s, field);
  std::lock_guard lock(mutex);
  // The whole cache is dropped when it holds more than 512 items; evaluations under way keep
  // theirs alive through the shared pointer.
  if (cache.size() > 512) cache.clear();
  cache.emplace(std::move(key), item);
  return item;
}

std::string text_value(const Field& f, const std::uint8_t* record) {
  std::string text(reinterpret_cast<const char*>(record + f.byte_offset()), field_bytes(f));
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

lang::Value evaluate_expression(const CompiledItem& item, const Structure& s, int field, const std::uint8_t* record,
                                std::uint32_t record_length) {
  lang::VariableArea& area = lang::variables();
  // Closes the level and restores the global-stores flag on every way out, including an error
  // raised by the evaluation; otherwise the record's fields would stay visible as variables
  // afterwards.
  struct Level {
    lang::VariableArea& area;
    bool global_stores;
    ~Level() {
      area.close_level();
      area.set_global_stores(global_stores);
    }
  };
  const bool global_stores = area.global_stores();
  area.open_level();
  Level level{area, global_stores};
  std::uint8_t number[20];
  for (const Binding& b : item.bindings) {
    const Field f = s.field(b.field);
    // A field that reaches past the end of the given record is not bound, so no bytes beyond the
    // record are read.
    if (std::uint32_t(f.byte_offset()) + field_bytes(f) > record_length) continue;
    if (const auto n = holds_number(f) ? field_num(f, record, record_length) : std::nullopt) {
      lang::encode_bytes(*n, number);
      area.store_local(b.name, lang::VarType::number,
                       {reinterpret_cast<const char*>(number), std::size_t(lang::number_format().size())});
    } else {
      area.store_local(b.name, lang::VarType::string, text_value(f, record));
    }
  }
  std::size_t pos = 0;
  lang::Value v = lang::eval_value(item.expression, pos);
  // With the text a|b the value evaluation stops at position 1, short of text_end 3, so the whole
  // text is evaluated again from 0 as a string expression.
  if (pos < item.text_end && item.string_expression) {  // a value stops where a string join goes on
    pos = 0;
    v = lang::Value::of_text(lang::eval_string(item.string_expression, pos));
  }
  // Text still left over after both attempts is an error, reported with the part that was not
  // consumed.
  if (pos < item.text_end) raise_error(kErrOperator, s.computed_text(field).substr(pos));
  // A scaled number is rescaled to the item's decimal places; a real number keeps its value and
  // only has the places recorded.
  if (v.is_number() && !v.num.is_real() && v.num.kind == lang::Num::Kind::scaled) v.num = lang::rescale(v.num, item.places);
  else if (v.is_number() && v.num.is_real()) v.num.places = std::uint8_t(item.places);
  return v;
}

lang::Value evaluate_condition(const CompiledItem& item, const Structure& s, const std::uint8_t* record,
                               std::uint32_t record_length) {
  std::string converted(item.converted_bytes, '\0');
  for (const NumberSlot& slot : item.number_slots) {
    const auto n = field_num(s.field(slot.field), record, record_length);
    // The copy is made anew for each record. A field without a number gets a default-made one, so
    // each slot holds a valid encoding.
    lang::encode_bytes(n ? *n : lang::Num{}, reinterpret_cast<std::uint8_t*>(&converted[slot.offset]));
  }
  ItemRecord source({reinterpret_cast<const char*>(record), record_length}, converted);
  return lang::Value::of_logical(lang::record_matches(item.record_condition, source));
}

// Compiling here only checks the text: the result is discarded and an error passes to the caller.
// What is returned is a prefix followed by the text itself, which starts at byte 4 for a condition
// and at byte 2 for an expression, after the result kind with its low byte first.
std::vector<std::uint8_t> compile_text(const std::string& text, int subtype, int result_kind) {
  std::vector<std::uint8_t> code;
  if (subtype == 1) {
    AnyFields any;
    compile_condition(text, any);
    code = {kConditionPrefix, 0, 0, 0};
  } else {
    lang::prepare_value(text, 0);
    code = {std::uint8_t(result_kind), std::uint8_t(result_kind >> 8)};
  }
  code.insert(code.end(), text.begin(), text.end());
  return code;
}

}  // namespace

void install_computed_items() {
  auto& hooks = computed_item_hooks();
  hooks.compile = compile_text;
  hooks.evaluate = [](const Structure& s, int field, const std::uint8_t* record, std::uint32_t record_length) {
    // A field number out of range or a field that is not computed gives an empty text instead of
    // an error, and keeps such numbers away from the cache.
    if (field < 0 || field >= s.field_count() || s.field(field).type != kComputed) return lang::Value::of_text({});
    const auto item = compiled(s, field);
    return item->condition ? evaluate_condition(*item, s, record, record_length)
                           : evaluate_expression(*item, s, field, record, record_length);
  };
}

}  // namespace telun::data
