// grid_cell_input.h — a typed cell value into its field: the text checked and converted
// for the field's type, or the reason it is refused.
#pragma once

#include <cstdint>
#include <string>

#include "data/structure.h"

namespace telun::data::views {

enum class CellRefusal { none, day, month, date, number, separator, sign, not_editable };

// The message of a refusal (UTF-8): "Den z rozsahu", "Mesic z rozsahu", "Datum z rozsahu",
// "číslo z rozsahu", "chybný oddělovač", "Číslo nesmí mít znaménko!".
const char* refusal_message(CellRefusal r);

// Stores `text` (internal, blanks around ignored) into field f of the record. On a refusal
// the record is left as it was.
CellRefusal store_cell_text(const Structure& s, int field, std::uint8_t* record, std::uint32_t length,
                            const std::string& text);

// The cell's text as the grid shows it (value lists by their text).
std::string cell_text(const Structure& s, int field, const std::uint8_t* record, std::uint32_t length);

// Whether a cell's text stands at its right edge (numbers) or its left (texts, dates).
bool cell_right_aligned(const Field& f);
// The text fitted to `width` cells: trailing blanks dropped, cut, then padded on the left
// (right-aligned) or the right.
std::string fit_cell(std::string text, int width, bool right_aligned);

// Whether a field can be edited in its cell.
bool cell_editable(const Field& f);

}  // namespace telun::data::views
