// window_messages.cpp — the private window messages, each run on the main thread with its
// answer returned to the interpreter; the about, system information and tray pieces.
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include "platform/os/system_info.h"
#include "platform/qt/desktop_host.h"
#include "platform/qt/info_boxes.h"
#include "platform/qt/window_cursors.h"

namespace telun::platform {
namespace {

// The first coordinate is in bits 16..31 and the second in bits 0..15: 0x000A0014 gives (10, 20).
// Both come out as 0..65535, never negative. open_secondary also uses it to unpack a size.
QPoint point_of(std::int64_t packed) { return {static_cast<int>((packed >> 16) & 0xFFFF), static_cast<int>(packed & 0xFFFF)}; }

// The metric numbers a program may ask for.
enum Metric {
  // These values are the case labels of system_metric; a number without a case there answers 0.
  kScreenWidth = 0, kScreenHeight = 1, kVerticalScrollWidth = 2, kHorizontalScrollHeight = 3, kCaptionHeight = 4,
  kBorderWidth = 5, kBorderHeight = 6, kMenuHeight = 15, kFullScreenWidth = 16, kFullScreenHeight = 17,
  kFrameWidth = 32, kFrameHeight = 33, kMouseButtons = 43, kWheelPresent = 75, kMonitors = 80,
};

}  // namespace

std::int64_t DesktopHost::window_message(WindowMessage message, std::int64_t wparam, std::int64_t lparam,
                                         std::string_view text) {
  // Cases that return inside this switch are answered on the calling thread. Those that break go
  // on to dispatch on the main thread.
  switch (message) {
    case WindowMessage::palette_changed:
      // The colours of palette pixels changed: take the whole canvas again (here, on the
      // thread that owns it), then repaint.
      if (last_canvas_.pixels) canvas_changed(last_canvas_, {0, 0, last_canvas_.width, last_canvas_.height});
      return 1;
    case WindowMessage::yield:
      // With wparam 0 the wait, limited to 100 ms, happens on the calling thread, so the main
      // thread stays free to handle the window meanwhile.
      if (wparam == 0) {
        shared_.wait_for_input(std::chrono::milliseconds(100));
        return 1;
      }
      break;  // cooperative: a round trip through the main loop lets the window catch up
    case WindowMessage::query:
      // Query 5 asks for the input method's locale, which dispatch reads on the main thread; the
      // other queries are answered directly.
      if (wparam != 5) return query(static_cast<int>(wparam));
      break;
    default:
      break;
  }
  std::int64_t answer = 0;
  const std::string owned(text);
  // The lambda captures answer and owned by reference, so this relies on on_main returning only
  // after dispatch has run. Otherwise the answer would be read too early and the locals could be
  // gone.
  on_main([&] { answer = dispatch(message, wparam, lparam, owned); });
  return answer;
}

std::int64_t DesktopHost::query(int what) const {
  switch (what) {
    case 1: return shared_.mouse_buttons;
    case 4: {
      const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
      // The bits add up: Ctrl and Alt held together give 0x4 + 0x8 = 12.
      return (m & Qt::ShiftModifier ? 0x2 : 0) | (m & Qt::ControlModifier ? 0x4 : 0) | (m & Qt::AltModifier ? 0x8 : 0);
    }
    default: return 0;  // 2 and 3 (the next key in BIOS form) belong to the key reader
  }
}

// Runs on the main thread because it works on widgets. The switch has no default, so a message
// without a case reaches the final return and answers 0.
std::int64_t DesktopHost::dispatch(WindowMessage message, std::int64_t wparam, std::int64_t lparam, const std::string& text) {
  MainWindow& w = *window_;
  CanvasArea& area = w.area();
  switch (message) {
    case WindowMessage::caret_shape:
    case WindowMessage::caret_position: {
      {
        // The inner block ends the lock before take_dirty is called; canvas_pixels keeps the same
        // order.
        std::lock_guard lock(shared_.snapshot.lock);
        Caret& c = shared_.snapshot.caret;
        if (message == WindowMessage::caret_position) {
          const QPoint at = point_of(lparam);
          // This sets both coordinates outright, whereas a caret_shape message only shifts y.
          c.x = at.x(), c.y = at.y();
        } else if (wparam == 32) {
          c.shape = CaretShape::hidden;
        } else {
          // wparam 32 hides the caret, 0 makes it a block and any other value an underline.
          c.shape = wparam == 0 ? CaretShape::block : CaretShape::underline;
          // The width shrinks by eighths of a cell: with cells 8 pixels wide, wparam 2 gives 6
          // pixels and wparam 0 the full 8. From 8 up the earlier width stays.
          if (wparam < 8) c.width = static_cast<int>((8 - wparam) * area.cell_width() / 8);
          // lparam is an offset from the current y, so the order of shape and position messages
          // matters: a later caret_position replaces the shifted value.
          c.y += static_cast<int>(lparam);
        }
      }
      area.take_dirty();
      return 1;
    }
    case WindowMessage::mouse_cursor:
      area.viewport()->setCursor(table_cursor(static_cast<int>(wparam)));
      return 1;
    case WindowMessage::scroll_to_caret:
      area.scroll_to_caret(w.isMaximized());
      return 1;
    case WindowMessage::logo:
      // This packing differs from point_of: x is the low 15 bits and y everything from bit 15 up.
      // For (10, 20) lparam is 20 * 32768 + 10 = 655370.
      area.set_logo(wparam != 0, QPoint(static_cast<int>(lparam & 0x7FFF), static_cast<int>(lparam >> 15)));
      return 1;
    case WindowMessage::free_canvas:
    case WindowMessage::free_class:
    case WindowMessage::palette_changed:
      return 1;  // the canvas is the screen's and the window's objects go with the window
    case WindowMessage::canvas_cells:
      area.set_cell_size(static_cast<int>(wparam), static_cast<int>(lparam));
      return 1;
    case WindowMessage::canvas_pixels: {
      std::lock_guard lock(shared_.snapshot.lock);
      // wparam is the height and lparam the width, which is rounded up to a multiple of 4: 641
      // becomes 644, and 640 stays.
      const QSize size((static_cast<int>(lparam) + 3) / 4 * 4, static_cast<int>(wparam));
      // A request for the present size keeps the picture. Only a real change replaces the image
      // and loses its pixels.
      if (size.isValid() && size != shared_.snapshot.image.size()) {
        shared_.snapshot.image = QImage(size, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it is filled before anything can paint from
        // it, and its whole area is marked dirty.
        shared_.snapshot.image.fill(Qt::black);
        shared_.snapshot.dirty = QRect(QPoint(0, 0), size);
      }
    }
      area.take_dirty();
      return 1;
    case WindowMessage::yield:
      return 1;
    case WindowMessage::fit_window:
      // The width is above bit 16 and the height in the low 16 bits.
      w.fit_client(QSize(static_cast<int>(wparam >> 16), static_cast<int>(wparam & 0xFFFF)));
      return 1;
    case WindowMessage::popup_menu:
      // The point is given in canvas pixels. Taking off the scroll offset makes it a viewport
      // position: (300, 200) scrolled by (100, 50) is (200, 150), which is then mapped to the
      // display.
      return popup_menu(text, area.viewport()->mapToGlobal(point_of(lparam) - area.scroll_offset()));
    case WindowMessage::notice:
      if (wparam == 1 || wparam == 2) w.show_notice(wparam == 1);
      if (wparam == 3) {
        // Set before close(), which delivers the close event at once, so that its handlers already
        // see the run as ending.
        shared_.run_ending = true;
        w.close();
      }
      return 1;  // 4: no print abort box is up
    case WindowMessage::call_function:
    case WindowMessage::dde:
      return 0;  // call_on_host_thread runs functions; DDE has its own channel
    case WindowMessage::query:
      // Only query 5 gets here, since window_message answers the others. Any locale but cs_CZ
      // gives 0x409.
      return QGuiApplication::inputMethod()->locale().name().toStdString() == "cs_CZ" ? 0x405 : 0x409;
    case WindowMessage::tray_icon:
      show_tray_icon(wparam != 0, QString::fromStdString(text));
      // The answer reports whether an icon exists now, so it is 0 after a request to remove it and
      // also when the desktop has no tray.
      return tray_ ? 1 : 0;
    case WindowMessage::swap_canvas:
      return 1;  // the screen swaps its canvas; the next change shows the other one
    case WindowMessage::remove_tooltip:
    case WindowMessage::stop_tooltip_timer:
      QToolTip::hideText();
      return 1;
    case WindowMessage::toolbar_command:
      w.perform_command(static_cast<int>(wparam));
      return 1;
    case WindowMessage::system_metrics:
      return system_metric(static_cast<int>(wparam));
    case WindowMessage::hot_key:
      return 0;  // a desktop gives no global hot keys to an ordinary window
    case WindowMessage::open_secondary: {
      // wparam holds the size packed like a point: its x is the width and its y the height.
      const QPoint at = point_of(lparam), size = point_of(wparam);
      open_secondary(QString::fromStdString(text), QRect(at, QSize(size.x(), size.y())));
      return 1;
    }
    case WindowMessage::close_secondary:
      secondary_.reset();
      return 1;
    case WindowMessage::reread_rect:
      // An empty range also forces the scroll bar's value to 0, so the view returns to the top
      // left corner.
      area.horizontalScrollBar()->setRange(0, 0);
      area.verticalScrollBar()->setRange(0, 0);
      return 1;
  }
  return 0;
}

std::int64_t DesktopHost::system_metric(int index) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QStyle* style = window_->style();
  // Without a primary screen the configured canvas size stands in, so the metrics below have
  // numbers to give.
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, screen_size_.width(), screen_size_.height());
  switch (index) {
    // The screen metrics report the canvas size, while the full screen metrics report the display
    // area left free by panels and docks.
    case kScreenWidth: return screen_size_.width();
    case kScreenHeight: return screen_size_.height();
    case kVerticalScrollWidth:
    case kHorizontalScrollHeight: return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    case kCaptionHeight: return style->pixelMetric(QStyle::PM_TitleBarHeight);
    case kBorderWidth:
    case kBorderHeight: return 1;
    case kMenuHeight: return window_->toolbar_height();
    case kFullScreenWidth: return avail.width();
    case kFullScreenHeight: return avail.height();
    case kFrameWidth:
    // The outer width less the inner one covers both side borders: 1016 - 1000 = 16 gives 8. The
    // height metric uses the same side border, so the title bar does not enter into it.
    case kFrameHeight: return (window_->frameGeometry().width() - window_->geometry().width()) / 2;
    case kMouseButtons: return 3;
    case kWheelPresent: return 1;
    case kMonitors: return QGuiApplication::screens().size();
    default: return 0;
  }
}

void DesktopHost::show_about() {
  AboutText about = product_about_text();
  // The logo's text replaces the product's only if a logo is configured and its text could be
  // obtained; otherwise the product text stays.
  if (logo_configured())
    if (auto text = logo_about_text()) about = *text;
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(about.caption), QString::fromStdString(about.text),
                  QMessageBox::Ok | QMessageBox::Cancel, window_.get());
  box.setIconPixmap(QPixmap(":/pictures/TELUN.png"));
  box.exec();
}

void DesktopHost::show_system_info() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->size() : screen_size_;
  const std::string text = system_info_text(os::system_version(), depth_, size.width(), size.height());
  QMessageBox::information(window_.get(), QString::fromUtf8("Verze systému"), QString::fromStdString(text));
}

void DesktopHost::show_tray_icon(bool on, const QString& tip) {
  // Switching off and having no tray end the same way, with no icon object, which is what the
  // tray_icon message tests for its answer.
  if (!on || !QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_.reset();
    return;
  }
  // The icon and its handler are created once. Later calls only change the tip, so a double click
  // does not ask its question twice.
  if (!tray_) {
    tray_ = std::make_unique<QSystemTrayIcon>(QIcon(":/pictures/TELUN.png"));
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
      if (why != QSystemTrayIcon::DoubleClick) return;
      const auto answer = QMessageBox::question(nullptr, QString::fromUtf8("Aktivace okna"), QString::fromUtf8("Aktivovat okno?"),
                                                QMessageBox::Ok | QMessageBox::Cancel);
      if (answer != QMessageBox::Ok) return;
      window_->showNormal();
      window_->activateWindow();
    });
  }
  tray_->setToolTip(tip);
  tray_->show();
}

std::int64_t DesktopHost::popup_menu(const std::string& items, QPoint at) {
  QMenu menu(window_.get());
  std::size_t start = 0;
  int number = 0;
  // The <= lets an empty last item through: "A\n" gives A and then a separator, and an empty text
  // gives a single separator.
  while (start <= items.size()) {
    const auto end = items.find('\n', start);
    const std::string item = items.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Separators are counted too, so the answer is the item's place in the list: in
    // "Open\n-\nExit", Exit is 3.
    ++number;
    if (item.empty() || item == "-") {
      menu.addSeparator();
    } else {
      menu.addAction(QString::fromStdString(item))->setData(number);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // exec blocks until the menu closes and gives null when nothing was chosen, which becomes 0.
  // Item numbers start at 1, so the two cannot be confused.
  const QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : 0;
}

void DesktopHost::open_secondary(const QString& title, QRect rect) {
  // Only one secondary window is kept: assigning the new one destroys the one before it.
  secondary_ = std::make_unique<MainWindow>(shared_, true);
  secondary_->setWindowTitle(title);
  // A zero width or height leaves the placing and size to Qt.
  if (rect.width() > 0 && rect.height() > 0) secondary_->setGeometry(rect);
  secondary_->show();
}

}  // namespace telun::platform
