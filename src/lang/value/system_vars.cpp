// system_vars.cpp — the system variable template, the clock refresh and the computed names.
#include "lang/value/system_vars.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "input/key_names.h"
#include "lang/value/date_time_value.h"
#include "lang/value/day_numbers.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/variables.h"
#include "platform/os/clock.h"
#include "shell/config.h"

namespace telun::lang {
namespace {

// Keeps the system variables as ordinary entries of a variable area and updates their values in
// place. create_system_variables must run first: it writes the template and records each entry's
// position, by which most other functions find the value bytes. Clock values are written when
// refresh_system_variable is called. Names without an entry of their own are built by
// computed_variable into an existing entry, the carrier, so a later name with the same carrier
// overwrites the earlier value. State variables stay outside the area and are served by registered
// readers.
struct Template {
  const char* name;
  VarType type;
  const char* text;  // string value or logical y/n
};

// The order must be that of SystemVar, because the index serves as both. The initial texts also
// give the entries their room: "<00000>" is as long as the longest colour text, and the $uxx text
// is as long as the one built for a palette entry.
constexpr Template kTemplate[kSystemVarCount] = {
    {"$strlen", VarType::number, ""},   {"$filerr", VarType::number, ""},
    {"$eof", VarType::logical, "y"},    {"$time", VarType::string, "07:00:00"},
    {"$date", VarType::string, "28.02.89"},
    {"$poc1", VarType::number, ""},     {"$poc2", VarType::number, ""},
    {"$nul", VarType::logical, "y"},    {"$stav", VarType::number, ""},
    {"$exstat", VarType::number, ""},   {"$key", VarType::string, " "},
    {"$symtyp", VarType::number, ""},   {"$alphan", VarType::logical, "n"},
    {"$number", VarType::logical, "n"}, {"$cxx", VarType::string, "<00000>"},
    {"$wxx", VarType::number, ""},      {"$user", VarType::string, "                     "},
    {"$d2000", VarType::number, ""},    {"$veta", VarType::number, ""},
    {"$form", VarType::number, ""},     {"$vstpol", VarType::string, "              "},
    {"$vstsou", VarType::string, "0000,0000,0000,0000"},
    {"$vstmys", VarType::number, ""},   {"$uxx", VarType::string, "<000:000:000-000:000:000-00>"},
};

// Each code has exactly two letters, as computed_variable copies both into the carrier's name.
constexpr const char* kGeometryCodes[] = {"tr", "ts", "gr", "gs", "mr", "ms", "fr", "fs", "fb", "rs", "pr", "ps",
                                          "hr", "hs", "mn", "rh", "rd", "rf", "sf", "bf", "sr", "ss", "rp", "sp"};

// One reading of the clock, so that date, time and tenths built from it belong to the same moment.
struct Clock {
  std::tm tm;
  int tenths;
};

Clock now() {
  const std::int64_t ms = os::wall_clock_ms() + date_settings().clock_offset_ms;
  // Whole seconds go to the calendar fields and the rest gives the tenths: 5678 ms is second 5 and
  // tenth 6.
  return {os::local_time(static_cast<std::time_t>(ms / 1000)), static_cast<int>((ms % 1000) / 100)};
}

std::int64_t today(const Clock& c) {
  // tm counts years from 1900 and months from 0, hence the two corrections.
  return dates::day_number({c.tm.tm_year + 1900, c.tm.tm_mon + 1, c.tm.tm_mday});
}

// Writes exactly two digits and no terminator, so separators around them survive. Higher digits
// are dropped: 107 becomes 07.
void put2(std::uint8_t* p, int v) {
  p[0] = static_cast<std::uint8_t>('0' + (v / 10) % 10);
  p[1] = static_cast<std::uint8_t>('0' + v % 10);
}

// Text bytes of a short string value (its length byte first).
std::uint8_t* text_of(VariableArea& area, int var) {
  const std::uint32_t e = area.system_position(var);
  return area.data() + e + 2 + area.data()[e] + 1;
}

// An entry is two head bytes, the name, then the value, and the first head byte is the length of
// the name. With a name of 3 bytes the value starts at e + 5.
std::uint32_t value_of(VariableArea& area, int var) {
  const std::uint32_t e = area.system_position(var);
  return e + 2 + area.data()[e];
}

// Makes a system entry look like the result of an ordinary lookup. It holds positions, not the
// value, so it must be read before the same carrier is filled again.
Lookup carrier(VariableArea& area, int var) {
  Lookup r;
  r.found = true;
  r.entry = area.system_position(var);
  r.value = value_of(area, var);
  r.type = area.entry_type(r.entry);
  return r;
}

bool two_digits(std::string_view s, int& v) {
  if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return false;
  v = (s[0] - '0') * 10 + (s[1] - '0');
  return true;
}

}  // namespace

// Shared: settings of the run, written only by the main interpreter thread.
DateSettings& date_settings() {
  static DateSettings settings;
  return settings;
}

void create_system_variables(VariableArea& area) {
  for (int i = 0; i < kSystemVarCount; ++i) {
    const Template& t = kTemplate[i];
    // The position is taken before the store, while used() is still the place where the new entry
    // will begin.
    area.set_system_position(i, area.used());
    if (t.type == VarType::number) area.store_local(t.name, VarType::number,
        std::string(static_cast<std::size_t>(number_format().size()), '\0'));
    else area.store_local(t.name, t.type, t.text);
  }
}

void refresh_system_variable(VariableArea& area, std::uint32_t entry) {
  if (entry == area.system_position(sv_time)) {
    const Clock c = now();
    std::uint8_t* t = text_of(area, sv_time);
    // Offsets 0, 3 and 6 step over the separators that the template put there.
    put2(t, c.tm.tm_hour), put2(t + 3, c.tm.tm_min), put2(t + 6, c.tm.tm_sec);
  } else if (entry == area.system_position(sv_date)) {
    const Clock c = now();
    std::uint8_t* t = text_of(area, sv_date);
    put2(t, c.tm.tm_mday), put2(t + 3, c.tm.tm_mon + 1), put2(t + 6, c.tm.tm_year % 100);
    // The second separator tells the century. With a threshold of 50, the year 2049 (tm_year 149)
    // gets a point and 2050 gets the marker.
    t[5] = c.tm.tm_year < date_settings().year_threshold + 100 ? '.' : static_cast<std::uint8_t>(date_settings().century_marker);
  } else if (entry == area.system_position(sv_d2000)) {
    const Clock c = now();
    area.set_number_at(value_of(area, sv_d2000),
                       Num::integer(today(c)));
  }
}

namespace {

// Shared: registered at start-up before any interpreter thread runs, read-only after.
std::vector<std::pair<std::string, StateReader>>& state_readers() {
  static std::vector<std::pair<std::string, StateReader>> readers;
  return readers;
}

}  // namespace

// Registering the same reader twice is harmless and returns true; only a different reader for a
// taken name is refused.
bool register_state_variable(std::string_view name, StateReader read) {
  for (const auto& [n, r] : state_readers())
    if (n == name) return r == read;
  state_readers().emplace_back(std::string(name), read);
  return true;
}

std::optional<Value> read_state_variable(std::string_view name) {
  // The first match ends the search, even if its reader returns no value.
  for (const auto& [n, read] : state_readers())
    if (n == name) return read();
  return std::nullopt;
}

// The forms are tried in turn, and a short name that fits none of the earlier ones is finally
// looked up as a key name.
std::optional<Lookup> computed_variable(VariableArea& area, std::string_view name) {
  int nn = 0;
  if (name == "$dt") {
    const Clock c = now();
    // Tenths of a second since midnight: 07:30:05.2 gives 450 * 600 + 50 + 2 = 270052.
    const std::int64_t tenths = (c.tm.tm_hour * 60 + c.tm.tm_min) * 600 + c.tm.tm_sec * 10 + c.tenths;
    // Borrows the entry of $d2000. A refresh of that entry would replace the date and time with a
    // plain day number, so the value has to be read before one.
    area.set_number_at(value_of(area, sv_d2000), make_date_time({today(c), tenths}));
    return carrier(area, sv_d2000);
  }
  if (name.size() == 4 && name[1] == 'c' && two_digits(name.substr(2), nn)) {
    const int color = shell::color_slot_attribute(shell::config(), nn);
    char buf[16];
    // The attribute packs two decimal parts: 12007 is written "<00712>" with extended colours and
    // "<007>" without.
    if (date_settings().extended_colors) std::snprintf(buf, sizeof buf, "<%03d%02d>", color % 1000, (color / 1000) % 100);
    else std::snprintf(buf, sizeof buf, "<%03d>", color % 1000);
    area.store_value("$cxx", VarType::string, buf);
    return carrier(area, sv_cxx);
  }
  if (name.size() == 4 && name[1] == 'u' && two_digits(name.substr(2), nn)) {
    std::array<int, 7> p{};
    // A number past the end of the palette is no error: all parts stay zero.
    if (const auto& palette = shell::config().palette; nn < static_cast<int>(palette.size())) {
      for (int i = 0; i < 6; ++i) p[i] = palette[nn].rgb[i];
      p[6] = palette[nn].extra;
    }
    char buf[40];
    // The remainders keep every part within its width, so the text always fills the carrier
    // exactly.
    std::snprintf(buf, sizeof buf, "<%03d:%03d:%03d-%03d:%03d:%03d-%02d>", p[0] % 1000, p[1] % 1000, p[2] % 1000,
                  p[3] % 1000, p[4] % 1000, p[5] % 1000, p[6] < 0 ? 0 : p[6] % 100);
    area.store_value("$uxx", VarType::string, buf);
    return carrier(area, sv_uxx);
  }
  if (name.size() == 4 && (name[1] == 'w' || name[1] == 'h')) {
    for (const char* code : kGeometryCodes) {
      if (name.substr(2) != code) continue;
      const auto& hook = eval_hooks().geometry;
      const std::int64_t v = hook ? hook(name[1], code) : 0;
      const std::uint32_t e = area.system_position(sv_wxx);
      // The carrier's own name becomes that of the requested variable, in the same three bytes.
      // After that the entry can be relied on only by position, not by the name $wxx.
      area.data()[e + 2] = static_cast<std::uint8_t>(name[1]);
      area.data()[e + 3] = static_cast<std::uint8_t>(code[0]);
      area.data()[e + 4] = static_cast<std::uint8_t>(code[1]);
      area.set_number_at(value_of(area, sv_wxx), Num::integer(v));
      return carrier(area, sv_wxx);
    }
  }
  if (name.size() >= 3 && name.size() <= 4) {
    if (auto code = input::key_code_of(name.substr(1))) {
      area.set_number_at(value_of(area, sv_wxx), Num::integer(*code));
      return carrier(area, sv_wxx);
    }
  }
  return std::nullopt;
}

void after_system_store(VariableArea& area, std::uint32_t entry) {
  if (entry != area.system_position(sv_strlen)) return;
  const Num n = area.number_at(value_of(area, sv_strlen));
  const std::uint32_t key = area.system_position(sv_key);
  std::uint8_t* v = area.data() + key + 2 + area.data()[key];
  // An empty $key has no first character to replace, and length bytes from 0x80 up are left alone.
  // Storing 321 puts 65, the letter A, there.
  if (v[0] >= 1 && v[0] < 0x80) v[1] = static_cast<std::uint8_t>(static_cast<std::int64_t>(n.v) & 0xFF);
}

// Reads what is stored without a refresh, so $d2000 gives the value of its last update.
Num system_number(int var) { return variables().number_at(value_of(variables(), var)); }

void set_system_number(int var, const Num& value) {
  VariableArea& area = variables();
  area.set_number_at(value_of(area, var), value);
  // The write above goes straight to the value bytes, so the effect of $strlen on $key has to be
  // triggered here.
  after_system_store(area, area.system_position(var));
}

void set_system_int(int var, std::int64_t value) { set_system_number(var, Num::integer(value)); }

void set_system_logical(int var, bool yes) {
  VariableArea& area = variables();
  // A logical value is a single byte with no length before it.
  area.data()[value_of(area, var)] = yes ? 'y' : 'n';
}

void set_system_text(int var, std::string_view text) {
  VariableArea& area = variables();
  // The store goes by name, so a template out of step with SystemVar would change another
  // variable.
  area.store_value(kTemplate[var].name, VarType::string, text);
}

}  // namespace telun::lang
