// desktop_host.cpp — the desktop host: start, the main loop beside the interpreter thread,
// and the Host calls.
#include "platform/qt/desktop_host.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QClipboard>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <future>
#include <thread>

#include "platform/os/system_info.h"
#include "platform/qt/window_cursors.h"

namespace telun::platform {
namespace {

QString qt_text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Whether an X server answers on the display named by DISPLAY (":N" or ":N.S", local only;
// for a remote display the answer is left to Qt).
bool x_display_reachable(const std::string& display) {
  if (display.empty()) return false;
  if (display[0] != ':') return true;
  const std::string number = display.substr(1, display.find('.') - 1);
  const std::string path = "/tmp/.X11-unix/X" + number;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

bool wayland_display_reachable(const std::string& display) {
  if (display.empty()) return false;
  if (display[0] == '/') return ::access(display.c_str(), F_OK) == 0;
  const auto runtime = os::environment_variable("XDG_RUNTIME_DIR");
  return runtime && ::access((*runtime + "/" + display).c_str(), F_OK) == 0;
}

QMessageBox::Icon qt_icon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::information: return QMessageBox::Information;
    case MessageIcon::warning: return QMessageBox::Warning;
    case MessageIcon::error: return QMessageBox::Critical;
    case MessageIcon::question: return QMessageBox::Question;
    case MessageIcon::none: break;
  }
  return QMessageBox::NoIcon;
}

// The buttons of each kind in order, with the answer each gives.
std::vector<std::pair<QMessageBox::StandardButton, MessageAnswer>> qt_buttons(MessageButtons b) {
  using B = QMessageBox;
  using A = MessageAnswer;
  switch (b) {
    case MessageButtons::ok: return {{B::Ok, A::ok}};
    case MessageButtons::ok_cancel: return {{B::Ok, A::ok}, {B::Cancel, A::cancel}};
    case MessageButtons::yes_no: return {{B::Yes, A::yes}, {B::No, A::no}};
    case MessageButtons::yes_no_cancel: return {{B::Yes, A::yes}, {B::No, A::no}, {B::Cancel, A::cancel}};
    case MessageButtons::retry_cancel: return {{B::Retry, A::retry}, {B::Cancel, A::cancel}};
    case MessageButtons::abort_retry_ignore: return {{B::Abort, A::abort}, {B::Retry, A::retry}, {B::Ignore, A::ignore}};
  }
  return {{B::Ok, A::ok}};
}

}  // namespace

PaintCounters& paint_counters() {
  static PaintCounters counters;
  return counters;
}

DesktopPaintStats desktop_paint_stats() {
  const PaintCounters& c = paint_counters();
  return {c.frames.load(), c.paint_ns.load(), c.copy_ns.load()};
}

bool desktop_display_named() {
  const auto x = os::environment_variable("DISPLAY");
  const auto wayland = os::environment_variable("WAYLAND_DISPLAY");
  return (x && !x->empty()) || (wayland && !wayland->empty());
}

std::unique_ptr<Host> make_qt_host(const QtHostOptions& options) {
  const auto x = os::environment_variable("DISPLAY");
  const auto wayland = os::environment_variable("WAYLAND_DISPLAY");
  // Qt ends the process when it cannot open its display: look first (unless QT_QPA_PLATFORM
  // names another kind of display, such as offscreen or vnc, which Qt opens itself).
  const auto platform = os::environment_variable("QT_QPA_PLATFORM").value_or("");
  const bool own_display = !platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0;
  if (!own_display && !(wayland && wayland_display_reachable(*wayland)) && !(x && x_display_reachable(*x))) return nullptr;
  static int argc = 1;
  static char name[] = "wintelun";
  static char* argv[] = {name, nullptr};
  static QApplication* app = nullptr;
  if (!app) app = new QApplication(argc, argv);
  return std::make_unique<DesktopHost>(options);
}

DesktopHost::DesktopHost(const QtHostOptions& options) : options_(options) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  screen_size_ = screen ? screen->size() : QSize(1024, 768);
  depth_ = screen ? screen->depth() : 24;
  if (options.screen_width > 0 && options.screen_height > 0) screen_size_ = QSize(options.screen_width, options.screen_height);
  shared_.stop_run = options.stop_run;
  window_ = std::make_unique<MainWindow>(shared_, false);
  window_->on_about = [this] { show_about(); };
  window_->on_system_info = [this] { show_system_info(); };
}

// The windows go at the end of exec(). One still here means the process is ending from inside
// Qt (the display went away): Qt's objects must not be destroyed then, so they go with it.
DesktopHost::~DesktopHost() {
  (void)tray_.release();
  (void)secondary_.release();
  (void)window_.release();
}

void DesktopHost::on_main(const std::function<void()>& fn) const {
  if (!window_) return;  // the main loop has ended: there is no window to ask
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    fn();
    return;
  }
  // A queued call and our own wait rather than Qt's blocking connection: the same, with a
  // hand-over that the thread sanitizer can see.
  std::promise<void> done;
  QMetaObject::invokeMethod(window_.get(), [&] {
    fn();
    done.set_value();
  }, Qt::QueuedConnection);
  done.get_future().wait();
}

void DesktopHost::call_on_host_thread(const std::function<void()>& fn) { on_main(fn); }

void DesktopHost::post_update() {
  if (!window_) return;
  {
    std::lock_guard lock(shared_.snapshot.lock);
    if (std::exchange(shared_.snapshot.update_posted, true)) return;
  }
  MainWindow* w = window_.get();
  QMetaObject::invokeMethod(w, [w] { w->area().take_dirty(); }, Qt::QueuedConnection);
}

void DesktopHost::set_title(std::string_view utf8) {
  const QString title = qt_text(utf8);
  on_main([&] { window_->setWindowTitle(title); });
}

PixelRect DesktopHost::window_rect() const {
  PixelRect r;
  on_main([&] {
    const QRect g = window_->isMaximized() || window_->isMinimized() ? window_->normalGeometry() : window_->geometry();
    r = {g.x(), g.y(), g.width(), g.height()};
  });
  return r;
}

void DesktopHost::set_window_rect(const PixelRect& rect) {
  on_main([&] {
    // A size the program sets makes it the window's owner: the user's resizing is a key then.
    if (started_) window_->set_program_sized(true);
    window_->setGeometry(rect.x, rect.y, rect.width, rect.height);
  });
}

void DesktopHost::request_close(int exit_code) {
  exit_code_ = exit_code;
  shared_.run_ending = true;
  shared_.queue.close();
  if (!window_) return;
  // Posted, not waited for: the main loop ends with it.
  QMetaObject::invokeMethod(window_.get(), [this] {
    if (secondary_) secondary_->close();
    window_->close();
    QCoreApplication::quit();
  }, Qt::QueuedConnection);
}

void DesktopHost::canvas_changed(const CanvasView& canvas, const PixelRect& dirty) {
  last_canvas_ = canvas;
  const auto start = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(shared_.snapshot.lock);
    shared_.snapshot.dirty |= copy_canvas(canvas, dirty, shared_.snapshot.image);
  }
  paint_counters().copy_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  post_update();
}

void DesktopHost::set_caret(const Caret& caret) {
  {
    std::lock_guard lock(shared_.snapshot.lock);
    shared_.snapshot.caret = caret;
  }
  post_update();
}

void DesktopHost::set_mouse_cursor(MouseCursor cursor) {
  const int index = cursor_index(cursor);
  if (!window_) return;
  MainWindow* w = window_.get();
  QMetaObject::invokeMethod(w, [w, index] { w->area().viewport()->setCursor(table_cursor(index)); }, Qt::QueuedConnection);
}

void DesktopHost::beep() {
  if (window_) QMetaObject::invokeMethod(window_.get(), [] { QApplication::beep(); }, Qt::QueuedConnection);
}

std::optional<InputEvent> DesktopHost::wait_input(std::chrono::milliseconds timeout) { return shared_.queue.wait(timeout); }
void DesktopHost::wake_input() { shared_.queue.wake(); }
void DesktopHost::start_timer(int id, std::chrono::milliseconds interval) { shared_.queue.timers().start(id, interval); }
void DesktopHost::stop_timer(int id) { shared_.queue.timers().stop(id); }

void DesktopHost::set_clipboard(std::string_view text_utf8, std::string_view rtf) {
  const QString text = qt_text(text_utf8);
  const QByteArray rich(rtf.data(), static_cast<qsizetype>(rtf.size()));
  on_main([&] {
    auto* data = new QMimeData;
    data->setText(text);
    if (!rich.isEmpty()) data->setData("text/rtf", rich);
    QGuiApplication::clipboard()->setMimeData(data);
  });
}

std::string DesktopHost::clipboard_text() const {
  std::string out;
  on_main([&] { out = QGuiApplication::clipboard()->text().toStdString(); });
  return out;
}

MessageAnswer DesktopHost::message_box(const MessageBox& box) {
  MessageAnswer answer = MessageAnswer::ok;
  on_main([&] {
    QMessageBox dialog(qt_icon(box.icon), qt_text(box.caption), qt_text(box.text), QMessageBox::NoButton,
                       window_->isVisible() ? window_.get() : nullptr);
    const auto buttons = qt_buttons(box.buttons);
    std::vector<QPushButton*> made;
    for (const auto& [button, _] : buttons) made.push_back(dialog.addButton(button));
    if (box.default_button >= 0 && box.default_button < static_cast<int>(made.size()))
      dialog.setDefaultButton(made[box.default_button]);
    if (box.beep) QApplication::beep();
    dialog.exec();
    for (std::size_t i = 0; i < made.size(); ++i)
      if (dialog.clickedButton() == made[i]) answer = buttons[i].second;
    if (!dialog.clickedButton() && buttons.size() > 1) answer = buttons.back().second;  // closed: the last (cancel)
  });
  return answer;
}

void DesktopHost::set_toolbar_layout(char layout) { on_main([&] { window_->set_toolbar_layout(layout); }); }

bool DesktopHost::show_menu_bar(const std::vector<MenuBarItem>& items) {
  on_main([&] { window_->show_program_menu(items); });
  return true;
}

void DesktopHost::hide_menu_bar() { on_main([&] { window_->hide_program_menu(); }); }

bool DesktopHost::show_tool_buttons(const std::vector<ToolButton>& buttons) {
  on_main([&] { window_->show_tool_buttons(buttons); });
  return true;
}

std::string DesktopHost::take_dropped_file() {
  std::lock_guard lock(shared_.drop_mutex);
  return std::exchange(shared_.dropped_file, std::string());
}

int DesktopHost::exec(const std::function<void()>& interpreter) {
  window_->show();
  QCoreApplication::processEvents();  // lays the window out: its frame around the client is known then
  window_->fit_client(screen_size_);
  window_->area().setFocus();
  started_ = true;
  run_finished_ = false;
  std::thread thread([this, &interpreter] {
    interpreter();
    run_finished_ = true;
    // Wakes the main thread if its loop has ended already and it waits for us.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  QApplication::exec();
  // The loop ended: the run may still be finishing; its blocking calls are served until then.
  while (!run_finished_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  thread.join();
  tray_.reset();
  secondary_.reset();
  window_.reset();
  return exit_code_;
}

}  // namespace telun::platform
