// grid_keys.cpp — default key bindings of the browser and the statements that change them.
#include "data/views/grid_keys.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "input/key_codes.h"
#include "input/key_names.h"
#include "lang/compile/keyword_ids.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/registry.h"
#include "lang/vm/run_error.h"
#include "shell/run_error.h"

namespace telun::data::views {
namespace {

// Resolves key codes to browser action numbers through five maps, one per key set, which programs
// can rebind at run time. The statement handlers hand their trimmed text to bind_grid_keys, which
// changes one set; grid_action then searches the sets in KeySet order and takes the first match.
// Both fill the default tables on first use. The maps and the defaults flag are shared state under
// one mutex.
constexpr const char* kActionNames[] = {
    "",     "up",        "down",        "left",     "right", "pageup", "pagedown", "firstcolumn", "lastcolumn",
    "firstrow", "lastrow", "edit",      "append",   "delete", "menu",  "info",     "quit",        "write",
    "undo", "scrollup",  "scrolldown",
};
// Ties the table to GridAction: a name's index is its action number, with slot 0 blank for
// kActNone. A new named action needs its name at the same position.
static_assert(sizeof kActionNames / sizeof *kActionNames == kActLastNamed + 1);

// The key is the full mnemonic, modifier prefix included; the action is a GridAction value or a
// menu code such as 202.
struct Binding {
  const char* key;
  int action;
};

// Arrows, pages, Home and End move as in a spreadsheet; Enter and F2 edit the cell, Ins
// adds a record and Del deletes (or restores) one as a file manager does; F11 or Shift+F10
// opens the menu (F9, F10, Ctrl+W and Ctrl+A are the run time's own global keys).
constexpr Binding kNone[] = {
    {"NA", kActUp},        {"DO", kActDown},        {"VL", kActLeft},      {"VP", kActRight},
    {"SN", kActPageUp},    {"SD", kActPageDown},    {"ZA", kActFirstColumn}, {"KO", kActLastColumn},
    {"TAB", kActRight},    {"CR", kActEdit},        {"F2", kActEdit},      {"IN", kActAppend},
    {"DE", kActDelete},    {"F8", kActDelete},      {"FA", kActMenu},
    {"F1", kActInfo},      {"ESC", kActQuit},       {"F3", 202},           {"F4", 303},
    {"F5", 306},           {"F6", 204},             {"F7", 301},
};
constexpr Binding kShift[] = {
    {"STB", kActLeft}, {"SF0", kActMenu}, {"SF3", 203}, {"SF7", 102}, {"SF6", 205}, {"SF5", 307}, {"SF4", 302},
};
constexpr Binding kCtrl[] = {
    {"CZA", kActFirstRow}, {"CKO", kActLastRow}, {"CSN", kActFirstRow}, {"CSD", kActLastRow},
    {"CVL", kActFirstColumn}, {"CVP", kActLastColumn}, {"CCS", 111}, {"CCP", 106}, {"CCF", 303},
    {"CCZ", kActUndo},     {"CXR", kActWrite},    {"CCR", 103},     {"CCK", 104},
};
constexpr Binding kAlt[] = {
    {"AAS", 202}, {"AAD", 203}, {"AAH", 204}, {"AAI", 205}, {"AAR", 201}, {"AAX", 102}, {"AAN", 108},
    {"AAT", 208}, {"AAC", 104}, {"AAP", 105}, {"AAF", 107}, {"AAW", 209}, {"AAM", 110}, {"AAV", 301},
};

struct Sets {
  // Indexed by the numeric value of KeySet, so a new set also means changing the loops to 5, the
  // prefix arrays in key_of and the switch in fill_defaults.
  std::array<std::map<std::uint32_t, int>, 5> bound;  // by KeySet
};

// Not recursive: the public functions take it and the helpers expect it held, so no public
// function that locks may be called from under it.
std::mutex g_mutex;  // the interpreter thread binds and reads; a worker may too

Sets& sets() {
  static Sets s;
  return s;
}

// Clearing first drops whatever a program had bound, so this serves both first use and restoring a
// set.
void fill_defaults(KeySet set, std::map<std::uint32_t, int>& into) {
  into.clear();
  auto fill = [&into](const auto& table) {
    // A mnemonic without a key code is skipped, and a key listed twice keeps its last action.
    for (const Binding& b : table)
      if (const auto code = input::key_code_of(b.key)) into[*code] = b.action;
  };
  switch (set) {
    // The menu set has no defaults; it overrides nothing until a program binds a key in it.
    case KeySet::menu: break;
    case KeySet::none: fill(kNone); break;
    case KeySet::shift: fill(kShift); break;
    case KeySet::ctrl: fill(kCtrl); break;
    case KeySet::alt: fill(kAlt); break;
  }
}

bool defaults_made = false;

// Call with g_mutex held. The flag is set last, so a fill that throws is repeated on the next
// call.
void ensure_defaults() {
  if (defaults_made) return;
  for (int i = 0; i < 5; ++i) fill_defaults(static_cast<KeySet>(i), sets().bound[static_cast<std::size_t>(i)]);
  defaults_made = true;
}

std::string trimmed(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

// Tries the set's prefix first, then the letter prefix for a single character. In the Ctrl set
// `F2` becomes `CF2`; `S` is tried as `CS` and then as `CCS`. The Shift set has no letter prefix,
// so it stops after the first try.
std::optional<std::uint32_t> key_of(KeySet set, const std::string& name) {
  const char* prefixes[] = {"", "", "S", "C", "A"};
  const char* letter_prefixes[] = {"", "", "", "CC", "AA"};
  const std::size_t i = static_cast<std::size_t>(set);
  if (set == KeySet::menu || set == KeySet::none) {
    if (const auto code = input::key_code_of(name)) return code;
    // The unsigned cast keeps bytes above 127 from turning into huge codes through sign extension.
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    return std::nullopt;
  }
  if (const auto code = input::key_code_of(std::string(prefixes[i]) + name)) return code;
  if (name.size() == 1 && *letter_prefixes[i])
    if (const auto code = input::key_code_of(std::string(letter_prefixes[i]) + name)) return code;
  return std::nullopt;
}

std::optional<int> action_of(const std::string& name) {
  if (name.empty()) return kActNone;
  // Exactly four digits make a menu code, and only the hundreds are checked: `0202` gives 202,
  // while `0099` and `0500` are refused. `202` is looked up as a name and fails.
  if (name.size() == 4 && std::isdigit(static_cast<unsigned char>(name[0])) &&
      std::isdigit(static_cast<unsigned char>(name[1])) && std::isdigit(static_cast<unsigned char>(name[2])) &&
      std::isdigit(static_cast<unsigned char>(name[3]))) {
    const int code = std::stoi(name);
    if (code / 100 >= 1 && code / 100 <= 4) return code;
    return std::nullopt;
  }
  std::string lower;
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Starts at 1 to pass over the blank name of kActNone.
  for (int a = 1; a <= kActLastNamed; ++a)
    if (lower == kActionNames[a]) return a;
  return std::nullopt;
}

lang::Outcome bind_statement(KeySet set, lang::Statement& st) {
  // The min keeps substr from throwing when the position lies beyond the text.
  const std::string rest = trimmed(std::string_view(st.text).substr(std::min(st.pos, st.text.size())));
  const std::string bad = bind_grid_keys(set, rest);
  if (!bad.empty()) raise_error(kErrBadArguments, bad);
  return lang::Outcome::next;
}

lang::Outcome stmt_grdmenset(lang::Interpreter&, lang::Statement& st) { return bind_statement(KeySet::menu, st); }
lang::Outcome stmt_grdnoneset(lang::Interpreter&, lang::Statement& st) { return bind_statement(KeySet::none, st); }
lang::Outcome stmt_grdshiftset(lang::Interpreter&, lang::Statement& st) { return bind_statement(KeySet::shift, st); }
lang::Outcome stmt_grdctrlset(lang::Interpreter&, lang::Statement& st) { return bind_statement(KeySet::ctrl, st); }
lang::Outcome stmt_grdaltset(lang::Interpreter&, lang::Statement& st) { return bind_statement(KeySet::alt, st); }

constexpr lang::StatementEntry kStatements[] = {
    {lang::Kw::grdmenset, stmt_grdmenset},   {lang::Kw::grdnoneset, stmt_grdnoneset},
    {lang::Kw::grdshiftset, stmt_grdshiftset}, {lang::Kw::grdctrlset, stmt_grdctrlset},
    {lang::Kw::grdaltset, stmt_grdaltset},
};
const lang::Tables kGridKeyTables{.statements = kStatements};

}  // namespace

// An unbound key leaves no entry in its set, so the search goes on: `F2=` in the menu set removes
// the override there and F2 falls back to its binding in a later set.
int grid_action(std::uint32_t key) {
  std::lock_guard lock(g_mutex);
  ensure_defaults();
  const std::uint32_t code = input::code_of(key);
  for (const auto& set : sets().bound)  // the menu set first: it may override any key
    if (const auto it = set.find(code); it != set.end()) return it->second;
  return kActNone;
}

std::string bind_grid_keys(KeySet set, std::string_view entries) {
  std::lock_guard lock(g_mutex);
  ensure_defaults();
  auto& bound = sets().bound[static_cast<std::size_t>(set)];
  if (trimmed(entries).empty()) {
    fill_defaults(set, bound);
    return {};
  }
  // Entries are applied to a copy, so a bad one returns early with the live set untouched.
  std::map<std::uint32_t, int> changed = bound;
  std::size_t pos = 0;
  // The last round sets pos to size + 1, which ends the loop; pos equal to size happens after a
  // trailing comma and gives an empty entry, which is skipped.
  while (pos <= entries.size()) {
    std::size_t end = entries.find(',', pos);
    if (end == std::string_view::npos) end = entries.size();
    const std::string entry = trimmed(entries.substr(pos, end - pos));
    pos = end + 1;
    if (entry.empty()) continue;
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) return entry;
    const auto key = key_of(set, trimmed(entry.substr(0, eq)));
    const auto action = action_of(trimmed(entry.substr(eq + 1)));
    if (!key || !action) return entry;
    // Unbinding a key that has no binding does nothing. Entries apply in order, so a later one for
    // the same key wins.
    if (*action == kActNone) changed.erase(*key);
    else changed[*key] = *action;
  }
  bound = std::move(changed);
  return {};
}

void reset_grid_keys() {
  std::lock_guard lock(g_mutex);
  for (int i = 0; i < 5; ++i) fill_defaults(static_cast<KeySet>(i), sets().bound[static_cast<std::size_t>(i)]);
  // Spares the next call a second fill.
  defaults_made = true;
}

std::string grid_action_name(int action) {
  if (action >= 1 && action <= kActLastNamed) return kActionNames[action];
  char buf[8];
  // Padding to four digits gives the form action_of reads: 202 becomes `0202`.
  std::snprintf(buf, sizeof buf, "%04d", action);
  return buf;
}

void register_grid_key_statements() { lang::open_tables(kGridKeyTables); }

}  // namespace telun::data::views
