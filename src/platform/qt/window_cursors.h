// window_cursors.h — the mouse cursor table: standard shapes and our own named pictures.
#pragma once

#include <QCursor>

#include "platform/host.h"

namespace telun::platform {

inline constexpr int kCursorCount = 13;

// The cursor of table index 0..12 (an index outside the table is the arrow).
QCursor table_cursor(int index);
// The table index of a host mouse cursor.
int cursor_index(MouseCursor cursor);

}  // namespace telun::platform
