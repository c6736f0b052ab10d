// window_cursors.cpp — the cursor table: Qt's standard cursors and the named pictures
// MOVE, COPY, RUKA, PRAZD, ROZT and SPDL with their hot spots.
#include "platform/qt/window_cursors.h"

#include <QPixmap>

namespace telun::platform {
namespace {

struct TableEntry {
  Qt::CursorShape shape;  // Qt::BitmapCursor: the named picture
  const char* picture;
  int hot_x, hot_y;
};

constexpr TableEntry kTable[kCursorCount] = {
    {Qt::ArrowCursor, nullptr, 0, 0},      {Qt::BitmapCursor, "MOVE", 1, 1},   {Qt::BitmapCursor, "COPY", 1, 1},
    {Qt::WaitCursor, nullptr, 0, 0},       {Qt::BitmapCursor, "RUKA", 12, 1},  {Qt::BitmapCursor, "PRAZD", 0, 0},
    {Qt::SizeHorCursor, nullptr, 0, 0},    {Qt::CrossCursor, nullptr, 0, 0},   {Qt::SizeBDiagCursor, nullptr, 0, 0},
    {Qt::SizeFDiagCursor, nullptr, 0, 0},  {Qt::SizeVerCursor, nullptr, 0, 0}, {Qt::BitmapCursor, "ROZT", 16, 16},
    {Qt::BitmapCursor, "SPDL", 16, 29},
};

}  // namespace

QCursor table_cursor(int index) {
  if (index < 0 || index >= kCursorCount) index = 0;
  const TableEntry& e = kTable[index];
  if (e.shape != Qt::BitmapCursor) return QCursor(e.shape);
  return QCursor(QPixmap(QString(":/pictures/cursor_") + e.picture + ".png"), e.hot_x, e.hot_y);
}

int cursor_index(MouseCursor cursor) {
  switch (cursor) {
    case MouseCursor::wait: return 3;
    case MouseCursor::hand: return 4;
    case MouseCursor::cross: return 7;
    case MouseCursor::size_all: return 1;
    case MouseCursor::ibeam:
    case MouseCursor::arrow: break;
  }
  return 0;
}

}  // namespace telun::platform
