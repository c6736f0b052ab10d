// field_keys.h — the line input field's commands and the keys they come from (the "erad" list).
#pragma once

#include <array>
#include <cstdint>

namespace telun::ui {

// Commands 513..545: the key at position i of the list becomes command 513 + i.
enum FieldCommand : unsigned {
  kFieldLeft = 513, kFieldRight, kFieldHome, kFieldEnd, kFieldUp, kFieldDown, kFieldTab, kFieldEscape,
  kFieldPageUp, kFieldPageDown, kFieldCtrlPageUp, kFieldCtrlPageDown, kFieldEnter, kFieldClearToEnd,
  kFieldDelete, kFieldBackspace, kFieldClearAll, kFieldInsert, kFieldFirstAccent, kFieldSecondAccent,
  kFieldBaseLetter, kFieldOtherCase, kFieldHelp, kFieldHelpCtrl, kFieldControlChar, kFieldCopy, kFieldCopyToo,
  kFieldCut, kFieldPaste, kFieldAltF, kFieldAltL, kFieldMarkStart, kFieldMarkEnd,
};
inline constexpr int kFieldKeyCount = 33;

// Keys outside the list that the field knows.
inline constexpr unsigned kKeySelectAll = 1;          // Ctrl+A
inline constexpr unsigned kKeyUnselect = 359;         // Ctrl+F10
inline constexpr unsigned kKeyAppendPiece = 400;      // Ctrl+keypad +
inline constexpr unsigned kKeyPastePiece = 406;       // Ctrl+keypad *
inline constexpr unsigned kKeyMousePress = 423;
inline constexpr unsigned kKeyMouseRelease = 424;
inline constexpr unsigned kKeyMouseDrag = 425;

// The command of a key under the key settings in force ("erad" of the function-key
// settings, the defaults where it has fewer entries); other keys come back unchanged.
unsigned field_command(unsigned key);

}  // namespace telun::ui
