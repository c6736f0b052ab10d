// field_types.cpp — browser categories and dBase letters of the field types.
#include "data/field_types.h"

namespace telun::data {

// Answers questions about a field type number through fixed switches that hold no state: its label
// in the browser, its dBase letter, and whether it is text, a bit field or carries a code page. A
// type without a label gives an empty string, and one without a dBase letter gives 0.
std::string_view browser_category(int type) {
  switch (type) {
    case 1: case 5: return "Numerický nezáporný";
    case 2: case 6: case 11: case 21: return "Textový";
    case 3: case 15: return "Období";
    case 4: case 12: case 16: return "Numerický";
    case 9: return "Knihovní";
    case 10: case 14: return "Datumový";
    case 18: return "Datum a čas";
    case 22: case 25: return "Memo";
    default: return "";
  }
}

// Subtypes not listed fall back to plain character.
static char text_letter(int subtype) {
  switch (subtype) {
    case 2: return 'N';
    case 3: return 'D';
    case 5: return 'L';
    case 6: return 'I';
    case 7: return 'T';
    case 8: return 'B';
    case 9: return 'Y';
    default: return 'C';
  }
}

char dbase_letter(int type, int subtype, bool numeric_as_text, int suffix) {
  switch (type) {
    case 1: case 4: case 5: case 9: case 12: return numeric_as_text ? 'C' : 'N';
    // Unlike the numeric types above, this one ignores numeric_as_text.
    case 16: return 'N';
    case 2: case 11: case 13: return text_letter(subtype);
    case 3: case 15: case 21: return 'C';
    case 10: case 14: return 'D';
    case 18: return 'T';
    case 22: return 'M';
    case 23: case 24: return 'G';
    // Either the subtype or the suffix being 1 is enough to select G.
    case 25: return (subtype == 1 || suffix == 1) ? 'G' : 'M';
    default: return 0;
  }
}

bool has_code_page(int type) {
  return type == 2 || type == 21 || type == 22 || type == 25 || type == 27;
}

bool is_bit_field(int type) { return type == 1 || type == 9; }

bool is_text_type(int type) {
  return type == 2 || type == 11 || type == 13 || type == 21;
}

}  // namespace telun::data
