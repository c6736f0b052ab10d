// varsave.cpp — the current scope level written to and read from a variable file.
#include "lib/varsave.h"

#include <cstring>

#include "lang/value/variables.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/interpreter.h"
#include "lib/user_files.h"
#include "lang/compile/statement_text.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/os/files.h"
#include "shell/run_error.h"

namespace telun::lang {

// Saves the variables of the current scope level as one raw image and loads them back, either
// replacing the level or adding to it. Saving copies the level's bytes and appends the size of the
// exposed part; loading splits that size off, checks the entries, and touches the area only after
// every check has passed. The statement handler at the end supplies the file name and turns a
// false result into a run-time error.
bool save_variables(VariableArea& area, const std::string& host_path) {
  const int level = area.level();
  const std::string_view slice = area.level_bytes(level);
  // Kept relative to the start of the level, so it still holds when the level is loaded at another
  // place in the area.
  const std::uint32_t exposed = area.exposed_end(level) - area.level_begin(level);
  std::string data(slice);
  // Lowest byte first: 300, which is 0x12C, is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((exposed >> (8 * i)) & 0xFF));
  return os::write_file(host_path, data);
}

bool load_variables(VariableArea& area, const std::string& host_path, bool append) {
  std::string data;
  if (!os::read_file(host_path, data)) return false;
  // Also guards the subtractions below, which would wrap around for a file shorter than the size
  // field.
  if (data.size() < 4) raise_error(kErrVarFile, host_path);
  std::uint32_t exposed;
  std::memcpy(&exposed, data.data() + data.size() - 4, 4);
  std::string entries(data, 0, data.size() - 4);
  // The exposed part must be valid on its own as well as within the whole. The size is compared
  // first because substr silently shortens a count that is too large, which would let an oversized
  // value through.
  if (!VariableArea::entries_valid(entries) || exposed > entries.size() ||
      !VariableArea::entries_valid(std::string_view(entries).substr(0, exposed)))
    raise_error(kErrVarFile, host_path);
  VariableArea::forget_blocks(entries);
  // Appending passes no exposed size; the stored one has then served for the check alone.
  if (append) area.append_level(entries);
  else area.replace_level(entries, exposed);
  return true;
}

namespace {

// The file name is the rest of the statement; one that cannot be made or read is error 11.
template <bool Save, bool Append = false>
Outcome stmt_variable_file(Interpreter&, Statement& st) {
  const std::string name(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  if (name.empty()) raise_error(kErrFileOpen);
  const std::string utf8 = os::internal_to_utf8(name);
  const bool done = Save ? save_variables(variables(), os::host_path_literal(utf8))
                         : load_variables(variables(), os::host_path(utf8), Append);
  // Reached when the file could not be written or read; a malformed one has already raised its own
  // error in load_variables.
  if (!done) raise_error(kErrFileOpen, name);
  return Outcome::next;
}

constexpr StatementEntry kStatements[] = {
    {Kw::varsave, stmt_variable_file<true>},
    {Kw::varload, stmt_variable_file<false>},
    {Kw::varload_plus, stmt_variable_file<false, true>},
};

}  // namespace

Tables variable_file_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
