// sort_module.cpp — `%tri`: a table sorted by a key list, written beside it and put in its
// place, with the key and the sorted count stored so that key searches use the order.
#include "data/modules/data_modules.h"
#include "data/modules/module_runner.h"
#include "data/modules/module_tables.h"
#include "data/modules/record_sorter.h"
#include "data/modules/table_sort.h"
#include "data/sort_state.h"
#include "lang/value/system_vars.h"
#include "shell/run_error.h"

namespace telun::data::modules {

// A single object handed out by reference: both `%tri` and `%sum` sort with it, so a change made
// through the reference holds for later sorts of either.
SortLimits& sort_limits() {
  static SortLimits limits;
  return limits;
}

// Feeds the records to the sorter in table order, then writes them in key order to a replacement
// of the target. Returns the number of records read; a null table gives 0 before any replacement
// is made.
std::uint64_t sort_table(const std::string& source_path, const std::string& target_path, const SortKey& key,
                         const SortLimits& limits, SortStats* stats) {
  auto source = open_for_reading(source_path);
  TableFile& in = *source;
  if (in.kind() == TableKind::dbase || in.kind() == TableKind::container_member) raise_error(kErrBadArguments, source_path);
  if (in.is_null()) return 0;
  // A copy, so that the directory chosen for this target does not stay behind in the shared
  // limits. For "data/kniha" it is "data", for a bare "kniha" it is ".".
  SortLimits here = limits;
  const std::size_t slash = target_path.find_last_of('/');
  here.temp_dir = slash == std::string::npos ? std::string(".") : target_path.substr(0, slash);
  RecordSorter sorter(key, in.record_length(), here);
  std::vector<std::uint8_t> record(in.record_length());
  const std::uint32_t count = in.count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    std::uint32_t length = 0;
    if (in.read(n, record.data(), &length) == kRecordMissing) raise_error(kErrRecordRead, source_path);
    // A length of 0 or one beyond the buffer stands for the full record: with 64-byte records, 0
    // and 70 both become 64.
    if (length == 0 || length > record.size()) length = std::uint32_t(record.size());
    sorter.add(record.data(), length);
  }
  // Taken now because keep_identity needs it after the source has been closed.
  const TableHeader old = in.header();
  CreateOptions options = options_like(in);
  if (!in.headerless()) {
    const auto stored = encode_stored_key(key);
    options.trailer.assign(stored.begin(), stored.end());
  }
  TableReplacement out(target_path, in.structure(), options);
  std::vector<std::uint8_t> copy;
  sorter.finish([&](const std::uint8_t* r, std::uint32_t length) {
    copy.assign(r, r + length);
    out.table().append_as_is(copy.data(), in.variable_length() ? length : 0);
  });
  if (stats) *stats = {sorter.runs(), sorter.peak_bytes()};
  // The target may be the source itself, so the source is closed before the commit. `in` refers to
  // the object destroyed here and must not be used below.
  source->close();
  source.reset();
  keep_identity(out.table(), old);
  if (!out.table().headerless()) {
    out.table().flush();
    store_sort_key(out.table(), key, out.table().count());
  }
  out.commit();
  return count;
}

namespace {

// Relace? (the table), Třídit dle? (the key list), Do souboru? (empty: the table itself).
void sort_module(ModuleCall& call) {
  const auto relation = call.params.next(3, "<úplná specifikace relace>");
  if (!relation || relation->find_first_not_of(' ') == std::string::npos) return;
  const auto keys = call.params.next(50, "<seznam třídících klíčů>");
  if (!keys) return;
  const auto target = call.params.next(18, "<jméno souboru>");
  if (!target) return;
  // Stays false on an error or a rejected key list; only a finished sort sets it to true.
  lang::set_system_logical(lang::sv_nul, false);
  const std::string source_path = table_path(*relation);
  std::optional<std::vector<KeyItem>> items;
  {
    // The block closes this reading of the relation before sort_table opens the same path; the
    // parsed keys outlive it.
    InputRelation input(*relation);
    items = parse_key_list(input.structure(), *keys);
  }
  if (!items) return;
  const std::string target_path = target->find_first_not_of(' ') == std::string::npos ? source_path : table_path(*target);
  const std::uint64_t n = sort_table(source_path, target_path, key_of(*items), sort_limits());
  lang::set_system_int(lang::sv_exstat, std::int64_t(n));
  lang::set_system_logical(lang::sv_nul, true);
}

constexpr ModuleEntry kModules[] = {
    {19, sort_module},
};

}  // namespace

void open_sort_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
