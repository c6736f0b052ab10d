// rdf_parser.h — builds a structure from ".rdf" definition text.
#pragma once

#include <string_view>

#include "data/structure.h"
#include "data/structure_builder.h"

namespace telun::data {

// Parses the text into the field list; compile error 12 (bad field line) or 13 (no `$` line)
// is raised as a RunError.
StructureDef parse_rdf_definition(std::string_view text);
// The same, laid out in memory form (system fields added when requested).
Structure parse_rdf(std::string_view text);

}  // namespace telun::data
