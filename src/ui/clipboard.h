// clipboard.h — the clipboard transfer: the whole text and its numbered pieces, as Unicode.
//
// Pieces are kept in the one clipboard text: piece n ends at the control character n (1..9),
// the last piece at the end of the text, so appending to m pieces adds separator m and the
// new text.
#pragma once

#include <string>

namespace telun::ui {

inline constexpr int kMaxClipboardPieces = 10;

void clipboard_clear();                                   // operation 0
void clipboard_set(const std::u32string& text);           // operation 1
void clipboard_append_piece(const std::u32string& text);  // operation 2
std::u32string clipboard_text();                          // operation 3
std::u32string clipboard_piece(int n);                    // operation 4 (n 1..10; empty when missing)

}  // namespace telun::ui
