// desktop_host.h — the desktop host's class: Host calls made on the interpreter thread
// are run on the main thread (queued calls that the caller waits for) or handed over through HostShared.
#pragma once

#include <QApplication>
#include <QSystemTrayIcon>
#include <atomic>
#include <memory>

#include "platform/qt/host_shared.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_host.h"

namespace telun::platform {

class DesktopHost final : public Host {
 public:
  explicit DesktopHost(const QtHostOptions& options);
  ~DesktopHost() override;

  std::string_view name() const override { return "qt"; }
  int screen_width() const override { return screen_size_.width(); }
  int screen_height() const override { return screen_size_.height(); }
  int color_depth() const override { return depth_; }

  void set_title(std::string_view utf8) override;
  PixelRect window_rect() const override;
  void set_window_rect(const PixelRect& rect) override;
  void request_close(int exit_code) override;

  void canvas_changed(const CanvasView& canvas, const PixelRect& dirty) override;
  void set_caret(const Caret& caret) override;
  void set_mouse_cursor(MouseCursor cursor) override;
  void beep() override;

  std::optional<InputEvent> wait_input(std::chrono::milliseconds timeout) override;
  void wake_input() override;
  void start_timer(int id, std::chrono::milliseconds interval) override;
  void stop_timer(int id) override;

  void set_clipboard(std::string_view text_utf8, std::string_view rtf) override;
  std::string clipboard_text() const override;
  MessageAnswer message_box(const MessageBox& box) override;

  std::int64_t window_message(WindowMessage message, std::int64_t wparam, std::int64_t lparam,
                              std::string_view text) override;
  void call_on_host_thread(const std::function<void()>& fn) override;
  void set_toolbar_layout(char layout) override;
  bool show_menu_bar(const std::vector<MenuBarItem>& items) override;
  void hide_menu_bar() override;
  bool show_tool_buttons(const std::vector<ToolButton>& buttons) override;
  void set_close_mode(CloseMode mode) override { shared_.close_mode = mode; }
  int take_close_requests() override { return shared_.close_requests.exchange(0); }
  std::string take_dropped_file() override;

  int exec(const std::function<void()>& interpreter) override;

 private:
  // Runs fn on the main thread and waits for it; at once when called there.
  void on_main(const std::function<void()>& fn) const;
  // Asks the main thread to repaint what the snapshot marks, once per batch of changes.
  void post_update();
  std::int64_t dispatch(WindowMessage message, std::int64_t wparam, std::int64_t lparam, const std::string& text);
  std::int64_t system_metric(int index) const;
  std::int64_t query(int what) const;
  void show_about();
  void show_system_info();
  void show_tray_icon(bool on, const QString& tip);
  std::int64_t popup_menu(const std::string& items, QPoint at);
  void open_secondary(const QString& title, QRect rect);

  QtHostOptions options_;
  QSize screen_size_;
  int depth_ = 24;
  HostShared shared_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<MainWindow> secondary_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::atomic<bool> started_{false};
  std::atomic<bool> run_finished_{false};
  std::atomic<int> exit_code_{0};
  CanvasView last_canvas_;  // interpreter thread only
};

}  // namespace telun::platform
