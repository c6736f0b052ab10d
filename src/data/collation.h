// collation.h — the comparison form of text for keys of comparison mode 2: Czech order as a
// Czech dictionary has it. Letters compare first by base letter (č, ř, š, ž and the digraph
// ch are letters of their own: č after c, ch after h, ř after r, š after s, ž after z), then by
// accent (none before acute, umlaut, circumflex, caron and ring), then by case (small before
// capital). Blanks come before digits, digits before letters, other signs by their code
// between blanks and digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telun::data {

// The comparison form of internal text; two forms compare as their texts do under the rules
// above when compared byte by byte.
std::string czech_comparison_form(std::string_view internal);

// The first eight primary weights of a text (0 past its end) as one number: when two texts'
// numbers differ, their order is the order of the texts; equal numbers say nothing.
std::uint64_t czech_primary_head(std::string_view internal);

// The order of two internal texts under the rules above (negative, 0, positive).
int compare_czech(std::string_view a, std::string_view b);

}  // namespace telun::data
