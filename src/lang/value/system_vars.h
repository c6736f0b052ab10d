// system_vars.h — the 24 system variables at the start of the variable area, their
// refresh on read ($time, $date, $d2000), and the names computed when no entry matches
// ("$dt", $cNN, $uNN, $w.. and $h.., `$` + key name).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/value/number.h"
#include "lang/value/value.h"

namespace telun::lang {

class VariableArea;
struct Lookup;

// The system variables in their order (index into VariableArea::system_position()).
enum SystemVar : int {
  sv_strlen, sv_filerr, sv_eof, sv_time, sv_date, sv_poc1, sv_poc2, sv_nul, sv_stav,
  sv_exstat, sv_key, sv_symtyp, sv_alphan, sv_number, sv_cxx, sv_wxx, sv_user, sv_d2000,
  sv_veta, sv_form, sv_vstpol, sv_vstsou, sv_vstmys, sv_uxx,
  kSystemVarCount
};
// Entries kept when the area overflows ($strlen .. $user).
inline constexpr int kKeptOnOverflow = 17;

// Date settings read from the init file.
struct DateSettings {
  int year_threshold = 50;       // two-digit years below it are 20xx (30..80)
  char century_marker = ',';     // marks a year outside the threshold window in $date
  bool extended_colors = false;  // $cNN carries two more digits
  std::int64_t clock_offset_ms = 0;  // the settable offset of the run time's clock
};
DateSettings& date_settings();

// Writes the template entries into an empty area and fills its position table.
void create_system_variables(VariableArea& area);

// Refreshes $time, $date or $d2000 when entry is one of them.
void refresh_system_variable(VariableArea& area, std::uint32_t entry);

// Builds a computed name into its carrier; nullopt when the name is not one.
std::optional<Lookup> computed_variable(VariableArea& area, std::string_view name);

// Side effect of storing into $strlen: the first character of $key takes the low byte.
void after_system_store(VariableArea& area, std::uint32_t entry);

// The run-time state variables that subsystems serve ($video, $term, ...), by folded name.
using StateReader = std::optional<Value> (*)();
// False when another reader already serves the name (the first stays).
bool register_state_variable(std::string_view name, StateReader read);
// nullopt when no subsystem serves the name.
std::optional<Value> read_state_variable(std::string_view name);

// Direct access for other Parts.
Num system_number(int var);
void set_system_number(int var, const Num& value);
void set_system_int(int var, std::int64_t value);
void set_system_logical(int var, bool yes);
// In place: the text is cut or padded to the entry's capacity.
void set_system_text(int var, std::string_view text);

}  // namespace telun::lang
