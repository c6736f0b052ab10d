// line_field.h — the line input field: edits a caller's fixed-length buffer in place on the
// character screen and returns when the user leaves it. One editor serves every prompt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/field_editor.h"

namespace telun::ui {

// How a field was left.
struct FieldResult {
  int length = 0;         // the content length, -1 when left with Esc
  unsigned last_key = 0;  // the key that left the field
  bool changed = false;
};

// Options beyond the common arguments (record form and grid browser).
struct FieldOptions {
  std::vector<bool> picture;  // true at fixed positions
  bool zero_fill = false;
  bool auto_skip = false;
  FieldServices services;     // accept: the per-key check; help: the field's chapter
  // Sees every key first; returning true means it took the key (and may have replaced the
  // content through the editor).
  std::function<bool(unsigned key, FieldEditor& editor)> key_filter;
};

// The hint of the field (built-in message 151).
inline constexpr const char* kFieldHint =
    "Editování: pohyb-End Home šipky, vlož/přepiš-Ins, mazání-Del BS, konec-Enter Esc";

// Edits buffer[0..length) (internal bytes, blanks after the content) at (row, column) of the
// current window (the writing position when negative). first_key: a key pressed before the
// field opened, 0 none, -1 none and leave-at-edges mode. start_column: the cursor's start, -1
// position 0, -2 position 0 without the hint. attribute < 0: the window's. width: visible
// characters (0: the length).
FieldResult edit_field(int row, int column, std::string& buffer, int length, int first_key, int start_column,
                       int attribute, int width, const FieldOptions& options = {});
// The same over 16-bit characters (Unicode values).
FieldResult edit_field16(int row, int column, std::u16string& buffer, int length, int first_key, int start_column,
                         int attribute, int width, const FieldOptions& options = {});

// Whether the last field was edited with a mask character in force (its line is not kept
// in the input history).
bool last_field_hidden();

}  // namespace telun::ui
