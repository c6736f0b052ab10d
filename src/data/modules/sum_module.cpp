// sum_module.cpp — `%sum`: one record per group of records with equal aggregation keys, the
// group's sums in the summed fields and its record count in the counter field.
#include "data/field_numbers.h"
#include "data/field_types.h"
#include "data/field_values.h"
#include "data/modules/data_modules.h"
#include "data/modules/module_runner.h"
#include "data/modules/module_tables.h"
#include "data/modules/record_sorter.h"
#include "data/modules/table_sort.h"
#include "data/sort_key_bytes.h"
#include "data/structure_loader.h"
#include "lang/value/system_vars.h"
#include "platform/os/files.h"
#include "shell/builtin_messages.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// A blank answer counts as none too, and only the first nonblank character is tested: "", "  " and
// " !x" are none, "x!" is not.
bool none(std::string_view answer) {
  const std::size_t at = answer.find_first_not_of(' ');
  return at == std::string_view::npos || answer[at] == '!';
}

// Copies a field's value into the output field of the same name, converting between types.
void copy_value(const Field& from, const std::uint8_t* in, std::uint32_t in_length, const Field& to, std::uint8_t* out,
                std::uint32_t out_length) {
  // The target's type decides the way: a text field takes the source as text, another field takes
  // it as a number. A source that gives no number leaves the target with the zero bytes that
  // start() put there.
  if (is_text_type(to.type)) {
    set_text(to, out, out_length, field_text(from, in, in_length));
  } else if (const auto n = field_num(from, in, in_length)) {
    set_field_num(to, out, out_length, *n);
  }
}

// One summed field, with both field descriptions kept at hand for every record. The total is a
// whole number scaled by the input field's decimals: with 2 decimals, 12.50 and 0.75 add up as
// 1250 + 75 = 1325, and store() writes that as 13.25.
struct Summed {
  int in = 0, out = 0;
  Field in_field, out_field;
  std::int64_t total = 0;
};

// Builds one output record at a time in a single buffer. For each group call start() with its
// first record, add() with every record including that first one, then store(). Both structures
// are held by reference and must outlive the object.
class Aggregation {
 public:
  Aggregation(const Structure& in, const Structure& out, std::uint32_t in_length, std::uint32_t out_length,
              std::vector<int> copied, std::vector<int> summed, int counter)
      : in_(in), out_(out), in_length_(in_length), out_length_(out_length), counter_(counter) {
    // An input field with no namesake in the output is dropped without a word, while a summed
    // field without one is reported below and then left out of the sums.
    for (const int f : copied) {
      const int o = find_field_folded(out, in.field(f).name);
      if (o >= 0) copied_.push_back({f, o});
    }
    for (const int f : summed) {
      const int o = find_field_folded(out, in.field(f).name);
      if (o >= 0) summed_.push_back({f, o, in.field(f), out.field(o), 0});
      else show_missing_field(in.field(f).name);
    }
  }
  // The copied fields come from the group's first record only. Nothing is counted or summed here,
  // so the same record must also go through add().
  void start(const std::uint8_t* r) {
    record_.assign(out_length_, 0);
    for (const auto& [i, o] : copied_) copy_value(in_.field(i), r, in_length_, out_.field(o), record_.data(), out_length_);
    for (Summed& s : summed_) s.total = 0;
    count_ = 0;
  }
  void add(const std::uint8_t* r) {
    ++count_;
    for (Summed& s : summed_) {
      // A field that yields no number adds nothing, yet its record has already been counted.
      const auto v = get_number(s.in_field, r, in_length_);
      if (v && __builtin_add_overflow(s.total, v->value, &s.total))
        raise_error(kErrOverflow, shell::builtin_message(115));
    }
  }
  // The sums go over the values copied by start(), and the counter goes last, so it wins if it
  // names a summed field. A value the output field cannot hold raises an error before the record
  // is appended.
  void store(TableFile& table) {
    for (const Summed& s : summed_)
      if (!set_number(s.out_field, record_.data(), out_length_, Scaled{s.total, s.in_field.decimals}))
        raise_error(kErrDoesNotFit, s.out_field.name);
    if (counter_ >= 0 && !set_number(out_.field(counter_), record_.data(), out_length_, Scaled{std::int64_t(count_), 0}))
      raise_error(kErrDoesNotFit, out_.field(counter_).name);
    table.append(record_.data());
  }

 private:
  const Structure& in_;
  const Structure& out_;
  std::uint32_t in_length_, out_length_;
  std::vector<std::pair<int, int>> copied_;
  std::vector<Summed> summed_;
  // Index in the output structure; negative when no counter was asked for.
  int counter_;
  std::vector<std::uint8_t> record_;
  std::uint64_t count_ = 0;
};

// Relace? (with a selection), Součtovat dle? (the aggregation keys; ! none: one total),
// Sčítat položky? (! none), Čítač? (the field that gets the count; ! none), Do souboru? (the
// output table, replaced; its own structure, else the input's).
void sum_module(ModuleCall& call) {
  const auto relation = call.params.next(3, "<úplná specifikace relace>");
  if (!relation || relation->find_first_not_of(' ') == std::string::npos) return;
  const auto keys = call.params.next(22, "<seznam agregačních klíčů>");
  if (!keys) return;
  const auto sums = call.params.next(54, "<seznam položek>                                              ! nic nesčítat");
  if (!sums) return;
  const auto counter = call.params.next(56, "<jednopoložkový seznam položek>                       ! není-li použit čítač");
  if (!counter) return;
  const auto target = call.params.next(18, "<jméno souboru>");
  if (!target) return;
  // Set before any work, so each early return below leaves "not done" and a count of 0 behind.
  lang::set_system_logical(lang::sv_nul, false);
  lang::set_system_int(lang::sv_exstat, 0);
  if (target->find_first_not_of(' ') == std::string::npos) raise_error(kErrBadArguments);

  InputRelation input(*relation);
  const Structure& in = input.structure();
  std::vector<KeyItem> key_items;
  if (!none(*keys)) {
    auto parsed = parse_key_list(in, *keys);
    if (!parsed) return;
    key_items = std::move(*parsed);
  }
  std::vector<int> summed;
  if (!none(*sums)) {
    auto parsed = parse_field_list(in, *sums);
    if (!parsed) return;
    // A trial on a record of zero bytes: a field from which get_number yields nothing even there
    // cannot be summed, and the module ends before the target is touched.
    for (const int f : *parsed)
      if (!get_number(in.field(f), std::vector<std::uint8_t>(input.record_length()).data(), input.record_length())) {
        show_missing_field(in.field(f).name);
        return;
      }
    summed = std::move(*parsed);
  }
  const std::string target_path = table_path(*target);
  Structure out;
  std::unique_ptr<TableFile> like;
  // The output structure is that of an existing target, else one found by the target's name, else
  // the input's. The existing table stays open until its options have been taken for the
  // replacement.
  if (os::file_exists(target_path)) {
    like = open_table_file(target_path, OpenMode::read);
    out = like->structure();
  } else {
    try {
      out = load_structure(target_path, table_search_dirs()).structure;
    } catch (const RunError&) {
      out = in;
    }
  }
  int counter_field = -1;
  if (!none(*counter)) {
    // Looked up in the output structure, not the input's, so the counter may be a field that only
    // the target has.
    counter_field = find_field_folded(out, *counter);
    if (counter_field < 0) {
      show_missing_field(*counter);
      return;
    }
  }
  std::vector<int> copied;
  // Every user field is offered for copying; the Aggregation constructor keeps those the output
  // also has.
  for (int i = 0; i < in.user_field_count(); ++i) copied.push_back(i);
  TableReplacement replacement(target_path, out, like ? options_like(*like) : CreateOptions{.buffer_size = 1 << 20});
  // The old target has to be closed before commit() puts the new table in its place. `out` is a
  // separate object and stays usable.
  if (like) {
    like->close();
    like.reset();
  }
  const std::uint32_t in_length = input.record_length();
  Aggregation group(in, out, in_length, replacement.table().record_length(), copied, summed, counter_field);
  const SortKey key = key_of(key_items);
  // Sorting brings records with equal keys together, which is what lets a single Aggregation
  // handle all groups in turn.
  RecordSorter sorter(key, in_length, sort_limits());
  const std::uint64_t rows =
      input.for_each([&](std::uint32_t, const std::uint8_t* r, std::uint32_t length) { sorter.add(r, length); });
  // Returns without a commit, and it also guarantees that the final store() below has a group to
  // write.
  if (rows == 0) {
    show_message(61);  // "Prázdná relace"
    return;
  }
  std::string current, next;
  std::int64_t groups = 0;
  sorter.finish([&](const std::uint8_t* r, std::uint32_t length) {
    next.clear();
    append_key_bytes(r, length, key, next);
    // A change of key closes one group and opens the next. For keys A, A, B: the first A starts
    // group 1, the second is only added, B stores group 1 and starts group 2. The test for 0
    // groups is needed because an empty first key would equal the still empty `current`.
    if (groups == 0 || next != current) {
      if (groups) group.store(replacement.table());
      group.start(r);
      current.swap(next);
      ++groups;
    }
    group.add(r);
  });
  // No further key change comes to close the last group, so it is stored here.
  group.store(replacement.table());
  replacement.commit();
  lang::set_system_int(lang::sv_exstat, groups);
  lang::set_system_logical(lang::sv_nul, true);
}

constexpr ModuleEntry kModules[] = {
    {17, sum_module},
};

}  // namespace

void open_sum_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
