// form_definition.h — a record form as its definition lines describe it: the form's option
// slots, and per item its place, label, field, width, picture, options and hook.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telun::data::views {

// The form's option mnemonics in slot order; a mnemonic's slot is its position / 2.
inline constexpr std::string_view kFormOptionTable =
    "qdjpnumvvsakhlpolfidalcoozprntzkvmaduocrjzthnnbsaajeviderfkmefbphufgrzemihm3snnarmesmohkzzdpkbtfsvukwmlkr3p1pbkkenavqfbggbpt";
// The item option mnemonics: the grid's column options, then go and ca.
inline constexpr std::string_view kItemOptionTable = "hlqaptnpkjhknubpcofglfalcradjzxbpozfwmpbkkhvcsgoca";
inline constexpr int kFormOptionCount = 62;
inline constexpr int kItemOptionCount = 25;

// An option string: mnemonics separated by blanks or commas, each optionally followed by
// `:` and a number (alone it counts 1). Returns false and the bad mnemonic when one is not in
// `table`; slots of options not given are 0. go/ca of the item table take a name (`go:sub`).
struct OptionSlots {
  std::vector<std::int32_t> value;  // one per mnemonic of the table
  std::vector<bool> given;
  std::string hook;                 // item options: the subroutine named by go or ca
  bool hook_call = false;           // ca: run through .call, go: through .gosub
};
bool parse_options(std::string_view text, std::string_view table, OptionSlots& out, std::string& bad);
// The slot of a mnemonic in a table, -1 when it has none.
int option_slot(std::string_view table, std::string_view mnemonic);

// Form options that the form acts on (the others are kept in their slots).
namespace fo {
inline constexpr int kQuiet = 0;         // qd: write without asking "Zapsat větu?"
inline constexpr int kClearAfter = 2;    // nu: a new record's buffer cleared after its append
inline constexpr int kAutoSkip = 5;      // ak: typing past a field's end goes to the next item
inline constexpr int kStart = 7;         // po:N: start at record N
inline constexpr int kColor = 11;        // co:N: the items' colour (three digits when 2 or more)
inline constexpr int kNoNew = 22;        // nn: no new records
inline constexpr int kHideDeleted = 23;  // bs: deleted records are passed over
inline constexpr int kAtEnd = 30;        // ef: start at the last record
inline constexpr int kNoButtons = 31;    // bp: no toolbar buttons and no key line
inline constexpr int kNoDelete = 34;     // rz: records cannot be deleted or restored
inline constexpr int kAppendStart = 39;  // na: start with a new record
inline constexpr int kReadOnly = 44;     // zz: nothing is written
inline constexpr int kNoCheck = 55;      // kk: typed keys are not checked against the field type
}  // namespace fo

// Item options that the form acts on.
namespace io {
inline constexpr int kReadOnly = 3;   // np: shown, not edited
inline constexpr int kColor = 8;      // co:N: this item's colour
inline constexpr int kZeroFill = 17;  // zf: a picture field starting empty gets "0"s
inline constexpr int kNoCheck = 20;   // kk: typed keys not checked
}  // namespace io

struct FormItem {
  int row = 1, column = 1;    // of the label, counted from 1 in the form's window
  std::string label;          // internal code page
  std::string field;          // field name as written (folded when bound)
  int width = 0;              // 0: the field's own display width
  std::string picture;        // "" none; 9 X x A a # _ mark editable places
  OptionSlots options;
  int source_line = 0;        // the definition line it came from (1-based)
};

struct FormDefinition {
  OptionSlots options;
  std::vector<FormItem> items;
};

struct DefinitionError {
  int error = 0;        // run-time error number (0: none)
  std::string detail;   // what was wrong, for the message
};

// Parses the definition lines (the option line first, then one item a line; blank lines and
// lines starting with `;` are passed over). An item line is
//   ROW, COL, "LABEL", FIELD [, WIDTH] [, "PICTURE"] [OPTIONS]
DefinitionError parse_form_definition(const std::vector<std::string_view>& lines, FormDefinition& out);

// Picture characters that mark editable places.
bool picture_editable(char c);

}  // namespace telun::data::views
