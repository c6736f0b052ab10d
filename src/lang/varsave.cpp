// varsave.cpp — the current scope level written to and read from a variable file.
#include "lang/varsave.h"

#include <cstring>

#include "lang/variables.h"
#include "platform/os/files.h"
#include "shell/run_error.h"

namespace telun::lang {

// Stores a scope level as its raw entry bytes followed by a four-byte trailer with the length of
// the exposed part. Loading splits the two again and checks both before the area is touched, so a
// rejected file leaves the variables as they were.
bool save_variables(VariableArea& area, const std::string& host_path) {
  const int level = area.level();
  const std::string_view slice = area.level_bytes(level);
  const std::uint32_t exposed = area.exposed_end(level) - area.level_begin(level);
  std::string data(slice);
  // Lowest byte first: 300 is written as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((exposed >> (8 * i)) & 0xFF));
  return os::write_file(host_path, data);
}

bool load_variables(VariableArea& area, const std::string& host_path, bool append) {
  std::string data;
  if (!os::read_file(host_path, data)) return false;
  if (data.size() < 4) raise_error(kErrVarFile, host_path);
  std::uint32_t exposed;
  std::memcpy(&exposed, data.data() + data.size() - 4, 4);
  const std::string_view entries(data.data(), data.size() - 4);
  // The explicit size comparison is needed because substr would silently clamp a length that is
  // too large.
  if (!VariableArea::entries_valid(entries) || exposed > entries.size() ||
      !VariableArea::entries_valid(entries.substr(0, exposed)))
    raise_error(kErrVarFile, host_path);
  // Appending drops the exposed length, though it has been checked.
  if (append) area.append_level(entries);
  else area.replace_level(entries, exposed);
  return true;
}

}  // namespace telun::lang
