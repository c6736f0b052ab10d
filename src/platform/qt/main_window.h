// main_window.h — the main window: the canvas at its scroll offset, the picture toolbar,
// and keyboard, mouse, wheel, drop, focus, size and close events turned into input.
#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>

#include <vector>

#include "platform/qt/host_shared.h"

namespace telun::platform {

class MainWindow;

// The client area: paints the snapshot, the bands beside and below it, the logo and the caret.
class CanvasArea : public QAbstractScrollArea {
 public:
  CanvasArea(HostShared& shared, MainWindow& window);

  void take_dirty();  // main thread: repaint what the interpreter changed
  void update_ranges();
  void set_cell_size(int width, int height);
  int cell_width() const { return cell_w_; }
  void scroll_to_caret(bool window_maximised);
  void set_logo(bool on, QPoint at);
  bool logo_on() const { return logo_on_; }
  QPoint scroll_offset() const;
  QSize canvas_size() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key of the program

 private:
  void paint(const QRect& area);
  void push_key(QKeyEvent* event);
  void push_mouse(InputKind kind, QPoint at, unsigned buttons);
  void page_with_ctrl(QScrollBar* bar, int action);

  HostShared& shared_;
  MainWindow& window_;
  QImage shown_;  // the snapshot's pixels as last taken: what painting reads
  QSize canvas_size_;
  QRect caret_;  // canvas pixels; empty: none
  bool caret_lit_ = true;
  QTimer blink_;
  int cell_w_ = 8, cell_h_ = 16;
  int wheel_rest_ = 0;
  bool logo_on_ = false;
  QPoint logo_at_;
  QPixmap logo_;
};

class MainWindow : public QMainWindow {
 public:
  MainWindow(HostShared& shared, bool secondary);

  CanvasArea& area() { return *area_; }
  void set_toolbar_layout(char layout);
  char toolbar_layout() const { return layout_; }
  void perform_command(int command);
  void set_program_sized(bool on) { program_sized_ = on; }
  bool program_sized() const { return program_sized_; }
  // The window state byte: 0 minimised, 1 normal, 2 maximised, 3 restored.
  int state_byte() const { return state_; }
  void show_notice(bool on);
  // Sizes the window so that its client area shows `client` (less when the screen is smaller).
  void fit_client(QSize client);
  int toolbar_height() const;
  // The program's menu bar in place of the toolbar, and the toolbar back.
  void show_program_menu(const std::vector<MenuBarItem>& items);
  void hide_program_menu();
  // A screen's own buttons after the toolbar's (an empty list removes them).
  void show_tool_buttons(const std::vector<ToolButton>& buttons);

  std::function<void()> on_about, on_system_info;  // commands 4 and 5

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  HostShared& shared_;
  bool secondary_;
  CanvasArea* area_;
  QToolBar* toolbar_;
  char layout_ = 0;
  QToolBar* tools_ = nullptr;  // a screen's own buttons, in a row under the toolbar
  bool program_sized_ = false;
  int state_ = 1, previous_state_ = 1;
  QLabel* notice_ = nullptr;
};

}  // namespace telun::platform
