// main_window.cpp — painting the canvas, scrolling, and the window's events as input.
#include "platform/qt/main_window.h"

#include <QMenuBar>

#include "platform/qt/program_menu_bar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QMenu>
#include <QWheelEvent>
#include <cstring>


namespace telun::platform {
namespace {

// Shows a copy of the interpreter's canvas in a scrolling viewport and turns window events into
// input for the interpreter. For drawing, take_dirty copies the changed rows under the snapshot
// lock and requests updates; paint later draws from that copy without the lock. For input, the
// event handlers and toolbar actions push InputEvents into the shared state, with mouse positions
// moved by the scroll offset into canvas pixels. Closing the window is only a request: until the
// run is ending, closeEvent refuses it and passes it on as a key, a count or a stop.
constexpr std::uint32_t kKeyEnter = 13, kKeyEscape = 27, kKeyResized = 989;
constexpr int kWheelStep = 120;  // one notch of the wheel in eighths of a degree
constexpr QSize kLogoSize(613, 337);

// The modifier word: Shift, Ctrl, Alt, and from the X11 modifier state Num Lock (Mod2) and
// Caps Lock (Lock).
unsigned modifier_bits(Qt::KeyboardModifiers m, quint32 native) {
  // The bits add up: Ctrl and Shift with Num Lock on give 0x4 + 0x2 + 0x20 = 0x26. The lock states
  // come only from `native`, so a caller passing 0 never reports them.
  unsigned bits = 0;
  if (m & Qt::ShiftModifier) bits |= 0x2;
  if (m & Qt::ControlModifier) bits |= 0x4;
  if (m & Qt::AltModifier) bits |= 0x8;
  if (native & 0x10) bits |= 0x20;
  if (native & 0x02) bits |= 0x40;
  return bits;
}

bool is_modifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_Meta;
}

unsigned button_bits(Qt::MouseButtons b) {
  // Left and middle held together give 1 + 4 = 5.
  return (b & Qt::LeftButton ? 1u : 0u) | (b & Qt::RightButton ? 2u : 0u) | (b & Qt::MiddleButton ? 4u : 0u);
}

}  // namespace

CanvasArea::CanvasArea(HostShared& shared, MainWindow& window) : shared_(shared), window_(window) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  // With both bars permanently shown, the viewport's size does not change when a new canvas size
  // makes scrolling necessary or needless.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Qt does not clear the background for an opaque widget, so paint has to cover the whole exposed
  // area: the canvas and the bands beside and below it.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt reports moves only while a button is held, and the shared mouse position
  // would stand still between clicks.
  viewport()->setMouseTracking(true);
  logo_.load(":/pictures/OBRAZ.png");
  blink_.setInterval(500);
  QObject::connect(&blink_, &QTimer::timeout, [this] {
    caret_lit_ = !caret_lit_;
    // The caret is kept in canvas pixels, so it is shifted to viewport pixels, and a blink
    // repaints just that small rectangle.
    if (!caret_.isEmpty()) viewport()->update(caret_.translated(-scroll_offset()));
  });
  blink_.start();
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    QObject::connect(bar, &QScrollBar::actionTriggered, [this, bar](int action) { page_with_ctrl(bar, action); });
}

QPoint CanvasArea::scroll_offset() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }
QSize CanvasArea::canvas_size() const { return canvas_size_; }

void CanvasArea::take_dirty() {
  QRect dirty, caret;
  {
    // Only rows are copied under the lock; painting (and its conversion) works on our copy.
    std::lock_guard lock(shared_.snapshot.lock);
    // Cleared under the same lock that takes the dirty rectangle, so the flag and the rectangle
    // are reset as one step for anyone else holding the lock.
    shared_.snapshot.update_posted = false;
    dirty = std::exchange(shared_.snapshot.dirty, QRect());
    const QImage& image = shared_.snapshot.image;
    // On the first call, or after a change of size or format, copying single rows would not fit
    // the old buffer. The whole image is then copied deeply and all of it counts as dirty.
    if (image.size() != shown_.size() || image.format() != shown_.format()) {
      shown_ = image.copy();
      dirty = shown_.rect();
    } else if (!dirty.isEmpty()) {
      if (image.colorTable() != shown_.colorTable()) shown_.setColorTable(image.colorTable());
      const qsizetype line = image.bytesPerLine();
      // Copies full rows whatever the width of the dirty rectangle: top 10 and height 5 copy rows
      // 10 to 14. The rectangle is not clipped here, so its rows must lie inside the image.
      std::memcpy(shown_.scanLine(dirty.top()), image.constScanLine(dirty.top()), line * dirty.height());
    }
    const Caret& c = shared_.snapshot.caret;
    // At least one pixel each way keeps a thin caret visible. A hidden caret leaves the rectangle
    // empty, which is what the painting and blinking code tests for.
    if (c.shape != CaretShape::hidden) caret = QRect(c.x, c.y, std::max(1, c.width), std::max(1, c.height));
  }
  // The ranges are renewed before the offset is read below, because a smaller range can pull the
  // scroll values back.
  if (shown_.size() != canvas_size_) {
    canvas_size_ = shown_.size();
    update_ranges();
    viewport()->update();
  }
  const QPoint off = scroll_offset();
  // Both the old and the new place are repainted, the first to erase the caret and the second to
  // draw it. Lighting it here makes a moved caret visible at once instead of waiting for the next
  // blink.
  if (caret != caret_) {
    viewport()->update(caret_.translated(-off));
    caret_ = caret;
    caret_lit_ = true;
    viewport()->update(caret_.translated(-off));
  }
  if (!dirty.isEmpty()) viewport()->update(dirty.translated(-off));
}

void CanvasArea::update_ranges() {
  const QSize client = viewport()->size();
  // A canvas 800 pixels wide in a viewport of 640 scrolls from 0 to 160; one that fits gets the
  // range 0 to 0.
  horizontalScrollBar()->setRange(0, std::max(0, canvas_size_.width() - client.width()));
  verticalScrollBar()->setRange(0, std::max(0, canvas_size_.height() - client.height()));
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
  // A page is the client's size in characters less one, counted in pixels.
  horizontalScrollBar()->setPageStep(std::max(1, client.width() / cell_w_ - 1));
  // A viewport 480 pixels high with cells of 16 gives 480 / 16 - 1 = 29, so a page moves by 29
  // pixels.
  verticalScrollBar()->setPageStep(std::max(1, client.height() / cell_h_ - 1));
}

void CanvasArea::set_cell_size(int width, int height) {
  // The cell sizes are divisors in update_ranges, so neither may become 0.
  cell_w_ = std::max(1, width), cell_h_ = std::max(1, height);
  update_ranges();
}

void CanvasArea::page_with_ctrl(QScrollBar* bar, int action) {
  // Qt emits actionTriggered after moving the slider position but before applying it as the value,
  // so a position set here replaces the ordinary page step. With Ctrl held, a page step thus goes
  // to the end of the range.
  if (!(QApplication::keyboardModifiers() & Qt::ControlModifier)) return;
  if (action == QAbstractSlider::SliderPageStepAdd) bar->setSliderPosition(bar->maximum());
  if (action == QAbstractSlider::SliderPageStepSub) bar->setSliderPosition(bar->minimum());
}

void CanvasArea::scroll_to_caret(bool window_maximised) {
  // The view stays where it is when the canvas lacks the focus, the window is maximised or there
  // is no caret.
  if (!hasFocus() || window_maximised || caret_.isEmpty()) return;
  const QSize client = viewport()->size();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  // Keep the caret inside the visible width less one character, two lines from the edges.
  if (caret_.x() < h->value() || caret_.x() > h->value() + client.width() - cell_w_)
    h->setValue(caret_.x() - client.width() / 2);
  const int margin = 2 * cell_h_;
  // With 16-pixel cells the margin is 32: a caret at y 100 under a scroll value of 90 is above
  // 122, so the value becomes 68. The next check reads the value as changed here, and the bar
  // itself limits both to its range.
  if (caret_.y() < v->value() + margin) v->setValue(caret_.y() - margin);
  if (caret_.bottom() > v->value() + client.height() - margin) v->setValue(caret_.bottom() - client.height() + margin);
}

void CanvasArea::set_logo(bool on, QPoint at) {
  logo_on_ = on, logo_at_ = at;
  viewport()->update();
}

void CanvasArea::paintEvent(QPaintEvent* event) {
  const auto start = std::chrono::steady_clock::now();
  // The painter lives inside paint and has ended by the time it returns, so finishing the painting
  // is part of the measured time.
  paint(event->rect());
  PaintCounters& counters = paint_counters();
  ++counters.frames;
  counters.paint_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

void CanvasArea::paint(const QRect& area) {
  QPainter p(viewport());
  const QPoint off = scroll_offset();
  const QSize size = shown_.size();
  // The canvas starts at minus the offset in viewport pixels. At offset (100, 50) an exposed area
  // starting at (0, 0) is therefore read from canvas pixel (100, 50).
  const QRect shown = area & QRect(-off, size);
  if (!shown.isEmpty()) p.drawImage(shown, shown_, shown.translated(off));
  // White right of the canvas, black below it.
  const int right = size.width() - off.x(), bottom = size.height() - off.y();
  // An unscrolled canvas 640 wide in a viewport 800 wide leaves x 640 to 799 white. The height
  // stops at the canvas's last row, so the corner below belongs to the black band.
  if (area.right() >= right) p.fillRect(QRect(right, area.top(), area.right() - right + 1, std::min(area.bottom(), bottom - 1) - area.top() + 1), Qt::white);
  if (area.bottom() >= bottom) p.fillRect(QRect(area.left(), bottom, area.width(), area.bottom() - bottom + 1), Qt::black);
  if (logo_on_ && !logo_.isNull()) p.drawPixmap(QRect(logo_at_ - off, kLogoSize), logo_);
  if (!caret_.isEmpty() && caret_lit_ && hasFocus()) {
    // Exclusive-or with white inverts the pixels beneath, which keeps the caret visible on light
    // and dark ground. It is drawn last, and a repaint without it restores the canvas.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(caret_.translated(-off), Qt::white);
  }
}

void CanvasArea::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  update_ranges();
  InputEvent resized;
  resized.kind = InputKind::resize;
  // The size reported is the visible viewport's, without the scroll bars and not the canvas's.
  resized.x = viewport()->width(), resized.y = viewport()->height();
  shared_.push(resized);
  if (!event->spontaneous()) return;
  if (logo_on_) {  // resizing closes the logo
    set_logo(false, logo_at_);
    shared_.push(key_event(kKeyEnter));
  }
  if (window_.program_sized()) shared_.push(key_event(kKeyResized));
}

// The bands, the logo and the caret all depend on the offset, so a scroll repaints the whole
// viewport.
void CanvasArea::scrollContentsBy(int, int) { viewport()->update(); }

void CanvasArea::keyPressEvent(QKeyEvent* event) {
  if (window_.isMinimized()) {
    QApplication::beep();
    return;
  }
  push_key(event);
}

void CanvasArea::keyReleaseEvent(QKeyEvent* event) {
  // Only a modifier's release matters (the modifiers after it; Alt + keypad digits end there).
  if (is_modifier(event->key()) && !event->isAutoRepeat()) push_key(event);
}

void CanvasArea::push_key(QKeyEvent* event) {
  InputEvent ev;
  // A release carries no text, so its code point stays 0. For a press only the first code point is
  // used.
  const QString text = event->type() == QEvent::KeyPress ? event->text() : QString();
  ev.code_point = text.isEmpty() ? 0 : text.toUcs4().value(0);
  // A physical key is sent by its code: native 38 becomes 30. An event without such a code is sent
  // as a character if it has text, and is dropped otherwise.
  if (event->nativeScanCode() >= 8) {
    ev.kind = InputKind::raw_key;
    ev.key_code = event->nativeScanCode() - 8;  // X11 and Wayland key codes are evdev codes + 8
    ev.modifiers = modifier_bits(event->modifiers(), event->nativeModifiers());
  } else if (ev.code_point != 0) {
    ev = character_event(ev.code_point);
  } else {
    return;
  }
  shared_.push(ev);
}

void CanvasArea::wheelEvent(QWheelEvent* event) {
  // Whole notches as wheel events; what a notch means (cursor keys, the editor's, the
  // program's codes) is the input layer's.
  wheel_rest_ += event->angleDelta().y();
  // The remainder is kept for the next event, so fine-grained devices add up: three deltas of 50
  // make 150, which is one notch with 30 left. Division rounds towards zero, so turning back works
  // the same way: -150 gives -1 and leaves -30.
  const int notches = wheel_rest_ / kWheelStep;
  wheel_rest_ -= notches * kWheelStep;
  if (notches != 0) {
    InputEvent ev;
    ev.kind = InputKind::wheel;
    ev.wheel_delta = notches;
    ev.modifiers = modifier_bits(event->modifiers(), 0);
    shared_.push(ev);
  }
  event->accept();
}

void CanvasArea::push_mouse(InputKind kind, QPoint at, unsigned buttons) {
  const QPoint canvas = at + scroll_offset();
  // Stored before the push, so a thread woken by the event already finds the new position and
  // buttons.
  shared_.mouse_x = canvas.x(), shared_.mouse_y = canvas.y();
  shared_.mouse_buttons = buttons;
  InputEvent ev;
  ev.kind = kind;
  ev.x = canvas.x(), ev.y = canvas.y();
  ev.buttons = buttons;
  shared_.push(ev);
}

void CanvasArea::mousePressEvent(QMouseEvent* event) {
  // Scrolling comes first because push_mouse adds the scroll offset; the event then names the
  // canvas pixel that is under the pointer after the scroll.
  if (event->button() == Qt::MiddleButton) scroll_to_caret(window_.isMaximized());
  push_mouse(InputKind::mouse_button, event->position().toPoint(), button_bits(event->buttons()));
}

void CanvasArea::mouseReleaseEvent(QMouseEvent* event) {
  // Qt leaves the released button out of buttons(), so the release of the last held button sends
  // 0.
  push_mouse(InputKind::mouse_button, event->position().toPoint(), button_bits(event->buttons()));
}

void CanvasArea::mouseMoveEvent(QMouseEvent* event) {
  if (!hasFocus()) return;
  const QPoint canvas = event->position().toPoint() + scroll_offset();
  // Also kept current for moves without a button, which reach no queue and wake no waiting thread.
  shared_.mouse_x = canvas.x(), shared_.mouse_y = canvas.y();
  shared_.mouse_buttons = button_bits(event->buttons());
  // Moves matter to a program only while a button is held (dragging); others would flood the queue.
  if (event->buttons() != Qt::NoButton) push_mouse(InputKind::mouse_move, event->position().toPoint(), button_bits(event->buttons()));
}

void CanvasArea::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  shared_.queue.wake();
  viewport()->update();
}

void CanvasArea::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // The caret is drawn only with the focus, so its place is repainted to take it away.
  viewport()->update(caret_.translated(-scroll_offset()));
}

MainWindow::MainWindow(HostShared& shared, bool secondary) : shared_(shared), secondary_(secondary) {
  area_ = new CanvasArea(shared, *this);
  setCentralWidget(area_);
  toolbar_ = addToolBar("TL590");
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
  setAcceptDrops(true);
  setWindowIcon(QIcon(":/pictures/TELUN.png"));
  // The stored layout is still 0 here, so this call passes the unchanged-layout check and fills
  // the toolbar.
  set_toolbar_layout(secondary ? 'A' : 'C');
}

void MainWindow::show_program_menu(const std::vector<MenuBarItem>& items) {
  fill_program_menu_bar(*menuBar(), items, shared_);
  menuBar()->show();
  toolbar_->hide();
}

void MainWindow::hide_program_menu() {
  menuBar()->clear();
  menuBar()->hide();
  toolbar_->show();
}

// A toolbar counts as invisible until its window is shown, so the result is 0 before that too. The
// row of tool buttons is not included.
int MainWindow::toolbar_height() const { return toolbar_->isVisible() ? toolbar_->sizeHint().height() : 0; }

void MainWindow::set_toolbar_layout(char layout) {
  // Asking for the current layout again keeps the existing actions. The icon size is therefore
  // chosen anew only when the layout changes.
  if (layout == layout_) return;
  layout_ = layout;
  toolbar_->clear();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const bool small = screen && screen->size().height() < 700;
  const QSize icon = small ? QSize(24, 19) : QSize(36, 28);
  toolbar_->setIconSize(icon);
  for (std::string_view picture : platform::toolbar_layout(layout)) {
    const QIcon pixmap(QString(":/pictures/") + QString::fromStdString(picture_file(picture, small)));
    if (picture == "TELUN") {
      auto* button = new QToolButton(toolbar_);
      button->setIcon(pixmap);
      button->setIconSize(icon);
      button->setToolTip(QString::fromStdString(tooltip_lines(tooltip_text(kPopupTooltip))));
      button->setPopupMode(QToolButton::InstantPopup);
      button->setObjectName("TELUN");
      auto* menu = new QMenu("TL590", button);
      for (const PopupItem& item : popup_items()) {
        // In the popup list, command 0 stands for a separator.
        if (item.command == 0) {
          menu->addSeparator();
          continue;
        }
        const int command = item.command;
        menu->addAction(QString::fromUtf8(item.text.data(), static_cast<int>(item.text.size())),
                        [this, command] { perform_command(command); });
      }
      button->setMenu(menu);
      toolbar_->addWidget(button);
      continue;
    }
    const ToolbarButton* b = toolbar_button(picture);
    // A name with no button, or one whose command is 0, becomes a gap half an icon wide: 18 pixels
    // with the large pictures, 12 with the small.
    if (!b || b->command == 0) {
      auto* gap = new QWidget(toolbar_);
      gap->setFixedWidth(icon.width() / 2);
      toolbar_->addWidget(gap);
      continue;
    }
    QAction* action = toolbar_->addAction(pixmap, QString::fromUtf8(picture.data(), static_cast<int>(picture.size())));
    action->setToolTip(QString::fromStdString(tooltip_lines(tooltip_text(b->tooltip))));
    action->setObjectName(QString::fromUtf8(picture.data(), static_cast<int>(picture.size())));
    // Captured by value, because the handler runs long after this loop has ended.
    const int command = b->command;
    QObject::connect(action, &QAction::triggered, [this, command] { perform_command(command); });
  }
}

// The buttons sit in a row of their own under the toolbar: framed faces drawn at the
// toolbar's icon size with the caption in the middle.
void MainWindow::show_tool_buttons(const std::vector<ToolButton>& buttons) {
  // The second row is created on first use and then kept; later calls only refill it or, for an
  // empty list, hide it.
  if (!tools_) {
    addToolBarBreak();
    tools_ = addToolBar("tools");
    tools_->setMovable(false);
    tools_->setFloatable(false);
    tools_->setContextMenuPolicy(Qt::PreventContextMenu);
  }
  tools_->clear();
  // Square faces as high as the toolbar's pictures: fifteen fit a window 640 pixels wide.
  tools_->setIconSize(QSize(toolbar_->iconSize().height(), toolbar_->iconSize().height()));
  tools_->setVisible(!buttons.empty());
  const QSize size = tools_->iconSize();
  int n = 0;
  for (const ToolButton& b : buttons) {
    QPixmap face(size);
    face.fill(QColor(0xE8, 0xEE, 0xF8));
    {
      // The inner block ends the painter, so the drawing is complete before the face is made into
      // an icon.
      QPainter p(&face);
      p.setPen(QColor(0x1F, 0x3F, 0x7F));
      // An outline drawn with a one-pixel pen reaches one pixel beyond the given size, hence the
      // subtraction to keep the right and bottom edges inside.
      p.drawRect(0, 0, size.width() - 1, size.height() - 1);
      QFont font = p.font();
      font.setBold(true);
      font.setPixelSize(size.height() / 2);
      p.setFont(font);
      p.setPen(Qt::black);
      p.drawText(face.rect(), Qt::AlignCenter, QString::fromStdString(b.caption));
    }
    QAction* action = tools_->addAction(QIcon(face), QString::fromStdString(b.caption));
    action->setToolTip(QString::fromStdString(b.tooltip));
    // Names count from 1 in list order: "tool1", "tool2" and so on.
    action->setObjectName(QString("tool%1").arg(++n));
    const std::uint32_t key = b.key;
    QObject::connect(action, &QAction::triggered, [this, key] {
      shared_.push(key_event(key));
      // A click must not keep the keyboard away from the canvas, where the program's keys are
      // read.
      area_->setFocus();
    });
  }
}

void MainWindow::perform_command(int command) {
  if (command >= kFirstButtonCommand && command <= kLastButtonCommand) {
    // A command whose key is 0 has nothing to send and is passed over.
    if (const std::uint32_t key = shared_.commands.key_of(command)) shared_.push(key_event(key));
  } else if (command == 4 && on_about) {
    on_about();
  } else if (command == 5 && on_system_info) {
    on_system_info();
  } else if (command == 6) {
    // Set before close(), because closeEvent reads the mode during that call. In a main window
    // whose run is not yet ending, this hides the window and stops the run.
    shared_.close_mode = CloseMode::immediate;
    close();
  }
  // Commands 1..3 (printer set-up, print parameters, test print) wait for the print channels.
  area_->setFocus();
}

void MainWindow::show_notice(bool on) {
  if (!on) {
    // Deleting a null pointer does nothing, so switching the notice off twice is harmless;
    // switching it on twice keeps the first label.
    delete notice_;
    notice_ = nullptr;
    return;
  }
  if (notice_) return;
  notice_ = new QLabel(QString::fromUtf8("\r     Nahrávám download"), area_->viewport());
  notice_->setFrameStyle(QFrame::Box | QFrame::Plain);
  notice_->setAutoFillBackground(true);
  notice_->resize(210, 60);
  // Centred once, for the viewport's size at this moment: a width of 800 puts it at x 295.
  notice_->move((area_->viewport()->width() - 210) / 2, (area_->viewport()->height() - 60) / 2);
  notice_->show();
}

void MainWindow::fit_client(QSize client) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Everything around the canvas's viewport: toolbar, scroll bars.
  const QSize around = size() - area_->viewport()->size();
  // With 20 by 80 pixels around the viewport, a client of 640 by 480 needs a window of 660 by 560.
  // If either side exceeds the available screen, the window is cut to fit and maximised.
  QSize want = client + around;
  if (screen) {
    const QRect avail = screen->availableGeometry();
    if (want.width() > avail.width() || want.height() > avail.height()) {
      resize(want.boundedTo(avail.size()));
      setWindowState(windowState() | Qt::WindowMaximized);
      return;
    }
  }
  resize(want);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (shared_.run_ending) {
    event->accept();
    return;
  }
  // Refusing the event keeps the window alive while the interpreter finishes; only run_ending lets
  // it go.
  event->ignore();
  const CloseMode mode = shared_.close_mode;
  if (secondary_ || mode == CloseMode::escape) {
    shared_.push(key_event(kKeyEscape));
    return;
  }
  // The counter rises only in watch mode. The first request is merely recorded, while one that
  // finds the count above 0 falls through to the stop below.
  if (mode == CloseMode::watch && shared_.close_requests++ == 0) return;  // the program looks at it
  // A stop request: the key reader sees the window closed, the statement loop ends the run,
  // and the run's end closes the window.
  if (mode == CloseMode::immediate) hide();
  shared_.queue.close();
  if (shared_.stop_run) shared_.stop_run();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  previous_state_ = state_;
  // Minimised is tested first, so it wins over maximised. Leaving state 0 or 2 gives 3, and a
  // further change from 3 to neither of them gives 1.
  state_ = isMinimized() ? 0 : isMaximized() ? 2 : previous_state_ == 0 || previous_state_ == 2 ? 3 : 1;
  shared_.queue.wake();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const auto urls = event->mimeData()->urls();
  // Only the first of several dropped items is used, and only if it is a local file.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  {
    // The path is stored before the event is pushed, so whoever the event wakes can already read
    // it. A later drop overwrites a path not yet taken.
    std::lock_guard lock(shared_.drop_mutex);
    shared_.dropped_file = urls.first().toLocalFile().toStdString();
  }
  // The drop position is relative to the window, so it is mapped to the viewport first and then
  // shifted to canvas pixels.
  const QPoint at = area_->viewport()->mapFrom(this, event->position().toPoint()) + area_->scroll_offset();
  shared_.mouse_x = at.x(), shared_.mouse_y = at.y();
  InputEvent ev;
  ev.kind = InputKind::mouse_move;
  ev.x = at.x(), ev.y = at.y();
  shared_.push(ev);
  event->acceptProposedAction();
}

}  // namespace telun::platform
