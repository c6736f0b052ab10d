// varsave.h — .varsave, .varload and .varload+: the current scope level to and from a file.
//
// File: the level's entries as they stand in the area (exposed part first), then a 32-bit
// little-endian size of the exposed part. Numbers are in the run's number size, so a file
// reads back only under the same precision setting.
#pragma once

#include <string>

namespace telun::lang {

class VariableArea;

// host_path is a host path. Returns false (and changes nothing) when the file cannot be
// created or opened.
bool save_variables(VariableArea& area, const std::string& host_path);
// append = .varload+. A malformed file (cut short, foreign, or an exposed size beyond its
// entries) raises kErrVarFile and changes nothing.
bool load_variables(VariableArea& area, const std::string& host_path, bool append);


}  // namespace telun::lang
