// canvas_snapshot.h — what the interpreter hands the window to paint: a copy of the canvas
// and the caret, taken under the draw lock so that painting never reads a canvas being drawn.
#pragma once

#include <QImage>
#include <QRect>
#include <mutex>

#include "platform/host.h"

namespace telun::platform {

struct CanvasSnapshot {
  std::mutex lock;
  QImage image;  // the canvas size, 24-bit BGR or palette indices as the canvas holds them
  QRect dirty;   // canvas pixels changed since the window last took them
  Caret caret;
  bool update_posted = false;  // a repaint request is on its way to the main thread
};

// Copies the rectangle `r` of the canvas into `image` (made the canvas size when it is not).
// Returns the rectangle that changed (the whole image when its size changed).
QRect copy_canvas(const CanvasView& canvas, const PixelRect& r, QImage& image);

}  // namespace telun::platform
