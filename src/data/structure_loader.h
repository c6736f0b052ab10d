// structure_loader.h — finding the structure of a table by its name: the data file's own
// block, an ".rdf" file (text or binary), a dBase file, or a stored ".xdf" structure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/structure.h"

namespace telun::data {

enum class StructureSource { rdf_text, stored, dbase, binary_rdf, xdf };

struct LoadedStructure {
  Structure structure;
  StructureSource source = StructureSource::rdf_text;
  std::string file;  // host path it came from
};

// Reads the structure of a ".dbf" header (the dBase driver's by default).
std::function<bool(const std::string& host_path, Structure& out)>& dbase_structure_hook();

// Loads by the rules in order; `search_dirs` (host directories) are scanned for "*.xdf".
// Raises 44 when nothing is found, 388 when a data file was found but refused, and the
// compile errors of the ".rdf" text.
LoadedStructure load_structure(const std::string& host_path, const std::vector<std::string>& search_dirs = {});

}  // namespace telun::data

namespace telun::data {
// Writes a stored structure file that belongs to `name` (its first 8 characters).
bool save_xdf(const std::string& host_path, const Structure& s, const std::string& name);
}  // namespace telun::data
