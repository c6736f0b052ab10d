// structure_code_page.h — structures whose names and texts are in another code page than
// the run time's: the code page of text fields, and the conversion done when one is loaded.
#pragma once

#include "data/structure.h"

namespace telun::data {

inline constexpr const char* kComputedItemMismatch = "Chyba kompatibility pro vypoc.polozku";

// Writes the code page into the text field descriptors and the structure flags.
void set_code_page(Structure& s, int code_page);
// Into the text field descriptors only (the code page of a table's text data).
void set_text_code_page(Structure& s, int code_page);

// A stored structure in a code page other than the run time's gets its field names
// converted and its computed items recompiled from the converted text. An item whose new
// code does not fit the space stored for it shows kComputedItemMismatch and fails the
// load with error 388. The flags then give the run time's code page (that of the names);
// the text fields keep theirs.
void adapt_to_run_code_page(Structure& s, const std::string& name);

}  // namespace telun::data
