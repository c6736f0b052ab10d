// grid_keys.h — the browser's key sets: which key does what, by default and as a program
// rebinds them with .grdmenset, .grdnoneset, .grdshiftset, .grdctrlset and .grdaltset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telun::data::views {

// Actions of the browser; menu commands are their four-digit code (101..404).
enum GridAction : int {
  kActNone = 0,
  kActUp = 1, kActDown, kActLeft, kActRight, kActPageUp, kActPageDown, kActFirstColumn, kActLastColumn,
  kActFirstRow, kActLastRow, kActEdit, kActAppend, kActDelete, kActMenu, kActInfo, kActQuit, kActWrite,
  kActUndo, kActScrollUp, kActScrollDown,
  kActLastNamed = kActScrollDown,
};

enum class KeySet { menu, none, shift, ctrl, alt };

// The action of a key (kActNone: typed characters start editing, others are ignored).
int grid_action(std::uint32_t key);
// Binds entries "KEY=ACTION, ..." of a set: KEY a key mnemonic (in the sets of a modifier
// without the modifier's prefix: `S` in the Alt set is Alt+S, `F2` in the Ctrl set Ctrl+F2)
// or one character; ACTION an action name or a four-digit menu code; an empty action unbinds.
// An empty text gives the set its default bindings back. Returns the first entry it could
// not read ("" when all were read).
std::string bind_grid_keys(KeySet set, std::string_view entries);
// Every set back to its defaults.
void reset_grid_keys();
// The name of an action ("up", "edit", ... or the four digits of a menu code).
std::string grid_action_name(int action);

// Registers the five statements.
void register_grid_key_statements();

}  // namespace telun::data::views
