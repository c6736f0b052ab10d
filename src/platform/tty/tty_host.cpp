// tty_host.cpp — key decoding, and the host: the painter on the main thread, input, message boxes.
#include "platform/tty/tty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/host_input.h"
#include "platform/os/text.h"
#include "platform/tty/tty_terminal.h"

namespace telun::platform {
namespace {

constexpr std::uint32_t kUp = 328, kDown = 336, kLeft = 331, kRight = 333;
constexpr std::uint32_t kHome = 327, kEnd = 335, kPgUp = 329, kPgDn = 337, kIns = 338, kDel = 339;

// Alt + letter, A..Z.
constexpr std::uint32_t kAltLetter[26] = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                                          305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};

// The key of a cursor-block key with xterm modifier parameter m (2 Shift, 3 Alt, 5 Ctrl).
std::uint32_t modified_key(std::uint32_t plain, int m) {
  struct Row {
    std::uint32_t plain, ctrl, alt;
  };
  static constexpr Row rows[] = {{kUp, 397, 408},   {kDown, 401, 416}, {kLeft, 371, 411}, {kRight, 372, 413},
                                 {kHome, 375, 407}, {kEnd, 373, 415},  {kPgUp, 388, 409}, {kPgDn, 374, 417},
                                 {kIns, 402, 418},  {kDel, 403, 419}};
  const int mods = m - 1;  // bit 0 shift, bit 1 alt, bit 2 ctrl
  for (const Row& r : rows)
    if (r.plain == plain) return (mods & 4) ? r.ctrl : (mods & 2) ? r.alt : r.plain;
  return plain;
}

// Function key n (1..12) with the modifier parameter m.
std::uint32_t function_key(int n, int m) {
  static constexpr std::uint32_t plain[12] = {315, 316, 317, 318, 319, 320, 321, 322, 323, 324, 389, 390};
  static constexpr std::uint32_t shift[12] = {340, 341, 342, 343, 344, 345, 346, 347, 348, 349, 391, 392};
  static constexpr std::uint32_t ctrl[12] = {350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 393, 394};
  static constexpr std::uint32_t alt[12] = {360, 361, 362, 363, 364, 365, 366, 367, 368, 369, 395, 396};
  const int mods = m > 1 ? m - 1 : 0;
  if (mods & 4) return ctrl[n - 1];
  if (mods & 2) return alt[n - 1];
  if (mods & 1) return shift[n - 1];
  return plain[n - 1];
}

// "~" sequences: ESC [ n ~.
std::uint32_t tilde_key(int n, int m) {
  switch (n) {
    case 1: case 7: return modified_key(kHome, m);
    case 2: return modified_key(kIns, m);
    case 3: return modified_key(kDel, m);
    case 4: case 8: return modified_key(kEnd, m);
    case 5: return modified_key(kPgUp, m);
    case 6: return modified_key(kPgDn, m);
    case 11: case 12: case 13: case 14: return function_key(n - 10, m);
    case 15: return function_key(5, m);
    case 17: case 18: case 19: case 20: case 21: return function_key(n - 11, m);
    case 23: case 24: return function_key(n - 12, m);
    default: return 0;
  }
}

std::uint32_t letter_key(char c, int m) {
  switch (c) {
    case 'A': return modified_key(kUp, m);
    case 'B': return modified_key(kDown, m);
    case 'C': return modified_key(kRight, m);
    case 'D': return modified_key(kLeft, m);
    case 'H': return modified_key(kHome, m);
    case 'F': return modified_key(kEnd, m);
    case 'P': case 'Q': case 'R': case 'S': return function_key(c - 'P' + 1, m);
    case 'Z': return 271;  // Shift+Tab
    default: return 0;
  }
}

}  // namespace

// --- key decoding ---------------------------------------------------------------------------

void TtyKeyDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
  while (!buffer_.empty() && decode_one()) {
  }
}

void TtyKeyDecoder::flush_escape() {
  if (buffer_.empty() || buffer_[0] != '\x1b') return;
  // Nothing completed the sequence: the Escape key itself, then whatever followed.
  buffer_.erase(0, 1);
  events_.push_back(key_event(27));
  while (!buffer_.empty() && decode_one()) {
  }
}

std::vector<InputEvent> TtyKeyDecoder::take() {
  std::vector<InputEvent> out;
  out.swap(events_);
  return out;
}

// Decodes the first key of the buffer; false when it needs more bytes.
bool TtyKeyDecoder::decode_one() {
  const auto c = static_cast<unsigned char>(buffer_[0]);
  if (c == 0x1b) {
    if (buffer_.size() < 2) return false;
    const char second = buffer_[1];
    if (second == '[' || second == 'O') {
      // CSI / SS3: parameters, then a final byte in 0x40..0x7E.
      std::size_t i = 2;
      while (i < buffer_.size() && (buffer_[i] < 0x40 || buffer_[i] > 0x7E)) ++i;
      if (i >= buffer_.size()) return false;
      const std::string params = buffer_.substr(2, i - 2);
      const char final = buffer_[i];
      int n = 0, m = 1;
      std::sscanf(params.c_str(), "%d;%d", &n, &m);
      const std::uint32_t code = final == '~' ? tilde_key(n, m) : letter_key(final, m);
      if (code != 0) events_.push_back(key_event(code));
      buffer_.erase(0, i + 1);
      return true;
    }
    if (second == '\x1b') {
      events_.push_back(key_event(27));
      buffer_.erase(0, 1);
      return true;
    }
    // ESC + character: Alt with that key.
    const auto k = static_cast<unsigned char>(second);
    std::uint32_t code = 27;
    if (k >= 'a' && k <= 'z') code = kAltLetter[k - 'a'];
    else if (k >= 'A' && k <= 'Z') code = kAltLetter[k - 'A'];
    else if (k >= '1' && k <= '9') code = 376 + (k - '1');
    else if (k == '0') code = 385;
    else if (k == '\t') code = 421;               // Alt+Tab
    else if (k == 0x7F || k == 0x08) code = 270;  // Alt+Backspace
    else if (k == '\r') code = 284;               // Alt+Enter
    events_.push_back(key_event(code));
    buffer_.erase(0, code == 27 ? 1 : 2);
    return true;
  }
  if (c == '\r' || c == '\n') {
    events_.push_back(key_event(13));
    // A CR LF pair is one Enter.
    buffer_.erase(0, (c == '\r' && buffer_.size() > 1 && buffer_[1] == '\n') ? 2 : 1);
    return true;
  }
  if (c == 0x7F || c == 0x08) {
    events_.push_back(key_event(8));
    buffer_.erase(0, 1);
    return true;
  }
  if (c < 0x80) {
    if (c != 0) events_.push_back(key_event(c));
    buffer_.erase(0, 1);
    return true;
  }
  // UTF-8: wait for the whole sequence.
  const std::size_t need = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (buffer_.size() < need) return false;
  std::size_t pos = 0;
  const char32_t cp = os::decode_utf8(buffer_.substr(0, need), pos);
  buffer_.erase(0, pos == 0 ? 1 : pos);
  if (cp != 0xFFFFFFFF) events_.push_back(character_event(cp));
  return true;
}

// --- the host -------------------------------------------------------------------------------

namespace {

// The painter paints at most this often while the program keeps drawing.
constexpr auto kFrameInterval = std::chrono::milliseconds(15);
// How long the main thread sleeps in poll when nothing happens.
constexpr int kIdleWaitMs = 40;

// The lines of a message box: caption, blank, text lines, blank, the keys that answer it.
std::vector<std::string> box_lines(const MessageBox& box) {
  static constexpr const char* kLabels[] = {"[Enter] OK", "[Enter] OK  [Esc] Storno", "[A]no  [N]e",
                                            "[A]no  [N]e  [Esc] Storno", "[Enter] Znovu  [Esc] Storno",
                                            "[P]řerušit  [Z]novu  [I]gnorovat"};
  std::vector<std::string> lines = {box.caption, ""};
  std::string rest = box.text;
  for (std::size_t nl; (nl = rest.find('\n')) != std::string::npos; rest.erase(0, nl + 1)) lines.push_back(rest.substr(0, nl));
  lines.push_back(rest);
  lines.push_back("");
  lines.push_back(kLabels[static_cast<int>(box.buttons)]);
  return lines;
}

// The answer a key gives to a box; nullopt for a key that does not answer it.
std::optional<MessageAnswer> answer_of(const MessageBox& box, std::uint32_t k) {
  const bool yes_no = box.buttons == MessageButtons::yes_no || box.buttons == MessageButtons::yes_no_cancel;
  if (k == 13)
    return yes_no ? (box.default_button == 1 ? MessageAnswer::no : MessageAnswer::yes)
           : box.buttons == MessageButtons::retry_cancel ? MessageAnswer::retry
                                                          : MessageAnswer::ok;
  if (k == 27) return box.buttons == MessageButtons::yes_no ? MessageAnswer::no : MessageAnswer::cancel;
  if (yes_no && (k == 'a' || k == 'A' || k == 'y' || k == 'Y')) return MessageAnswer::yes;
  if (yes_no && (k == 'n' || k == 'N')) return MessageAnswer::no;
  return std::nullopt;
}

}  // namespace

bool TtyHost::available() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

TtyHost::TtyHost() : color_mode_(color_mode_from(std::getenv("TERM"), std::getenv("COLORTERM"))) {
  if (::pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
}

TtyHost::~TtyHost() {
  if (taken_) give_terminal_back();
  for (int fd : wake_pipe_)
    if (fd >= 0) ::close(fd);
}

void TtyHost::set_screen_updater(TtyScreenUpdater updater) {
  std::lock_guard lock(draw_mutex_);
  updater_ = std::move(updater);
}

int TtyHost::screen_width() const {
  int columns, rows;
  terminal_size(columns, rows);
  return columns * 8;
}

int TtyHost::screen_height() const {
  int columns, rows;
  terminal_size(columns, rows);
  return rows * 16;
}

void TtyHost::set_title(std::string_view utf8) { write_out("\x1b]0;" + std::string(utf8) + "\x07"); }

PixelRect TtyHost::window_rect() const { return {0, 0, screen_width(), screen_height()}; }

// A byte in the wake pipe ends the main thread's poll.
void TtyHost::wake_main_thread() {
  if (wake_pipe_[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe_[1], &byte, 1);
  }
}

void TtyHost::request_close(int exit_code) {
  exit_code_ = exit_code;
  queue_.close();
  wake_main_thread();
}

// Runs on the thread that drew: the copy of the screen is taken here, never by the painter.
void TtyHost::canvas_changed(const CanvasView&, const PixelRect& dirty) {
  {
    std::lock_guard lock(draw_mutex_);
    if (updater_) updater_(screen_, dirty);
  }
  ask_for_paint();
}

void TtyHost::set_caret(const Caret& caret) {
  {
    std::lock_guard lock(draw_mutex_);
    caret_ = caret;
  }
  ask_for_paint();
}

void TtyHost::ask_for_paint() {
  if (!dirty_.exchange(true)) wake_main_thread();
}

void TtyHost::beep() { write_out("\x07"); }

void TtyHost::write_out(const std::string& text) {
  std::lock_guard lock(out_mutex_);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The main thread paints what the copy of the screen holds, with a message box over it.
void TtyHost::paint(bool whole) {
  dirty_ = false;
  int columns, rows;
  terminal_size(columns, rows);
  TtyFrame next;
  Caret caret;
  bool box_up;
  int cell_w, cell_h;
  {
    std::lock_guard lock(draw_mutex_);
    next = frame_of(screen_, columns, rows);
    box_up = !box_lines_.empty();
    if (box_up) draw_box(next, box_lines_);
    caret = caret_;
    cell_w = screen_.cell_width, cell_h = screen_.cell_height;
  }
  std::string out = "\x1b[?25l";
  if (whole) {
    out += "\x1b[0m\x1b[2J";
    shown_ = {};
  }
  out += paint_changes(shown_, next, color_mode_);
  if (!box_up && caret.shape != CaretShape::hidden && cell_w > 0 && cell_h > 0) {
    const int row = caret.y / cell_h, column = caret.x / cell_w;
    if (row < next.rows && column < next.columns) out += move_to(row, column) + "\x1b[?25h";
  }
  write_out(out);
}

// The main thread reads the terminal: keys reach the interpreter through the queue, and
// Ctrl-C also raises the break at once, while a program runs without reading keys.
void TtyHost::read_terminal(int wait_ms) {
  if (decoder_.pending_escape()) wait_ms = std::min(wait_ms, 50);
  pollfd fds[2] = {{wake_pipe_[0], POLLIN, 0}, {terminal_gone_ ? -1 : STDIN_FILENO, POLLIN, 0}};
  const int n = ::poll(fds, 2, wait_ms);
  if (n > 0 && (fds[0].revents & POLLIN)) {
    char drain[64];
    while (::read(wake_pipe_[0], drain, sizeof drain) > 0) {
    }
  }
  if (n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[256];
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got <= 0 && !(got < 0 && (errno == EINTR || errno == EAGAIN))) {
      // The terminal went away: nobody can type or see any more.
      terminal_gone_ = true;
      queue_.close();
      if (hang_up_) hang_up_();
      return;
    }
    if (got > 0) decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)));
  } else if (n == 0 && decoder_.pending_escape()) {
    decoder_.flush_escape();
  }
  for (const InputEvent& ev : decoder_.take()) {
    if (ev.kind == InputKind::key && ev.key_code == 3 && interrupt_) interrupt_();
    queue_.push(ev);
  }
}

std::optional<InputEvent> TtyHost::wait_input(std::chrono::milliseconds timeout) { return queue_.wait(timeout); }

void TtyHost::wake_input() { queue_.wake(); }

void TtyHost::start_timer(int id, std::chrono::milliseconds interval) { queue_.timers().start(id, interval); }
void TtyHost::stop_timer(int id) { queue_.timers().stop(id); }

void TtyHost::set_clipboard(std::string_view text_utf8, std::string_view) {
  std::lock_guard lock(clipboard_mutex_);
  clipboard_ = text_utf8;
}

std::string TtyHost::clipboard_text() const {
  std::lock_guard lock(clipboard_mutex_);
  return clipboard_;
}

// The box is part of what the painter paints (under the draw lock), until it is answered.
MessageAnswer TtyHost::message_box(const MessageBox& box) {
  if (!taken_) {
    std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
    return MessageAnswer::ok;
  }
  {
    std::lock_guard lock(draw_mutex_);
    box_lines_ = box_lines(box);
  }
  ask_for_paint();
  if (box.beep) beep();
  MessageAnswer answer = MessageAnswer::ok;
  for (;;) {
    const auto ev = wait_input(std::chrono::milliseconds(1000));
    if (!ev) continue;
    if (ev->kind == InputKind::close) break;
    if (ev->kind != InputKind::key) continue;
    if (const auto a = answer_of(box, ev->key_code)) {
      answer = *a;
      break;
    }
  }
  {
    std::lock_guard lock(draw_mutex_);
    box_lines_.clear();
  }
  ask_for_paint();
  return answer;
}

int TtyHost::exec(const std::function<void()>& interpreter) {
  taken_ = take_terminal();
  watch_resizes(wake_pipe_[1]);
  std::atomic<bool> finished{false};
  std::thread thread([&] {
    interpreter();
    finished = true;
    wake_main_thread();
  });
  // The main thread reads the keys and paints what the interpreter draws, at most once a frame.
  auto last_paint = std::chrono::steady_clock::now() - kFrameInterval;
  bool whole = true;
  while (!finished) {
    int wait_ms = kIdleWaitMs;
    if (dirty_ || whole) {
      const auto due = last_paint + kFrameInterval - std::chrono::steady_clock::now();
      wait_ms = static_cast<int>(std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(due).count()));
    }
    read_terminal(wait_ms);
    if (resized()) whole = true;  // drawn again at the new size; the screen keeps its own
    if ((dirty_ || whole) && !finished && std::chrono::steady_clock::now() >= last_paint + kFrameInterval) {
      paint(whole);
      whole = false;
      last_paint = std::chrono::steady_clock::now();
    }
  }
  thread.join();
  unwatch_resizes();
  if (taken_.exchange(false)) give_terminal_back();
  return exit_code_;
}

}  // namespace telun::platform
