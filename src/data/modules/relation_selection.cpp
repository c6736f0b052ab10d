// relation_selection.cpp — selection expressions over relations: the condition tests a view
// of the virtual record in which each field it names is a number or a blank-padded text.
#include <cstring>

#include "data/modules/relation.h"
#include "data/sort_state.h"
#include "lang/value/number.h"
#include "shell/run_error.h"

namespace telun::data::modules {

class RelationSelection::Fields final : public lang::FieldResolver {
 public:
  explicit Fields(RelationSelection& s) : s_(s) {}
  std::optional<lang::FieldDescriptor> field(std::string_view name) override {
    const auto f = s_.relation_.find_field(name);
    if (!f) return std::nullopt;
    for (const Used& u : s_.used_)
      if (u.field.member == f->member && u.field.index == f->index) return descriptor(u);
    Used u;
    u.field = *f;
    u.offset = static_cast<std::uint32_t>(s_.view_.size());
    u.number = s_.relation_.numeric(*f);
    u.length = u.number ? static_cast<std::uint32_t>(lang::number_format().size())
                        : static_cast<std::uint32_t>(std::max({1, f->descriptor.width, f->descriptor.size}));
    s_.view_.resize(s_.view_.size() + u.length);
    s_.used_.push_back(u);
    return descriptor(u);
  }

 private:
  static lang::FieldDescriptor descriptor(const Used& u) {
    lang::FieldDescriptor d;
    d.offset = u.offset;
    d.length = u.length;
    d.kind = u.number ? lang::FieldKind::number : lang::FieldKind::text;
    return d;
  }
  RelationSelection& s_;
};

namespace {

class View final : public lang::RecordSource {
 public:
  explicit View(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::string_view record(int, bool) override { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

}  // namespace

RelationSelection::RelationSelection(Relation& relation, std::string_view text) : relation_(relation) {
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return;
  if (text[pos] != '(') raise_error(kErrParenthesis, std::string(text));
  ++pos;
  Fields fields(*this);
  condition_ = lang::compile_record_condition(text, pos, fields);
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '.') binary_ = true;
    else if (text[pos] == ':') show_image_ = true;
    else if (text[pos] != ' ') raise_error(kErrOperator, std::string(text.substr(pos)));
  }
}

void RelationSelection::fill_view() {
  for (const Used& u : used_) {
    std::uint8_t* at = view_.data() + u.offset;
    const lang::Value v = relation_.value(u.field);
    if (u.number) {
      lang::encode_bytes(v.is_number() ? v.num : lang::Num::integer(0), at);
    } else {
      std::memset(at, ' ', u.length);
      std::memcpy(at, v.text.data(), std::min<std::size_t>(v.text.size(), u.length));
    }
  }
}

bool RelationSelection::matches() {
  if (condition_.terms.empty()) return true;
  fill_view();
  View view(view_);
  return lang::record_matches(condition_, view);
}

// The first term alone turned into one bound of its values: the main record against it.
bool RelationSelection::bound_holds(lang::Compare op) {
  const lang::Term& first = condition_.terms.front();
  lang::RecordCondition bound;
  lang::Term t = first;
  t.word = static_cast<std::uint16_t>(first.field.kind);
  t.closes = 0;
  t.op = op;
  lang::TermValue v = first.values.front();
  if (op == lang::Compare::le && v.ranged) v.text = v.high, v.num = v.num_high;
  v.ranged = false;
  t.values = {v};
  bound.terms.push_back(std::move(t));
  fill_view();
  View view(view_);
  return lang::record_matches(bound, view);
}

// Binary search applies when the first term is an and-ed test of a main-table field that
// the table is sorted by (the first part of its stored key): =, a range, >= or >.
bool RelationSelection::start_binary() {
  if (!binary_ || condition_.terms.empty()) return false;
  const lang::Term& first = condition_.terms.front();
  if ((first.word & (lang::kTermNot | lang::kTermOpen)) || first.values.size() != 1) return false;
  if (condition_.terms.size() > 1 && (condition_.terms[1].word & lang::kTermOr)) return false;
  if (first.op != lang::Compare::eq && first.op != lang::Compare::ge && first.op != lang::Compare::gt) return false;
  const Used* used = nullptr;
  for (const Used& u : used_)
    if (u.offset == first.field.offset) used = &u;
  TableFile* table = relation_.table(0);
  if (!used || used->field.member != 0 || !table) return false;
  const SortState state = read_sort_state(*table);
  if (state.key.empty() || state.key.front().descending() || state.sorted_prefix == 0) return false;
  if (state.key.front().position != used->field.descriptor.position) return false;
  sorted_end_ = std::min(state.sorted_prefix, relation_.main_count());
  // The first record at or past the lower bound.
  std::uint32_t lo = 1, hi = sorted_end_ + 1;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (!relation_.read_main(mid)) return false;
    if (bound_holds(lang::Compare::ge)) hi = mid;
    else lo = mid + 1;
  }
  relation_.position_before(lo);
  return true;
}

bool RelationSelection::next() {
  if (!started_) {
    started_ = true;
    sorted_run_ = start_binary();
  }
  while (relation_.next()) {
    if (sorted_run_ && relation_.main_record() <= sorted_end_ && first_is_eq() &&
        !bound_holds(lang::Compare::le)) {
      // Past the last one in order: the rest of the sorted records cannot match.
      relation_.position_before(sorted_end_ + 1);
      sorted_run_ = false;
      continue;
    }
    if (matches()) return true;
  }
  return false;
}

}  // namespace telun::data::modules
