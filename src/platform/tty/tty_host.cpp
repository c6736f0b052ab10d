// tty_host.cpp — raw terminal mode, diff redraw with ANSI sequences, key decoding.
#include "platform/tty/tty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/host_input.h"
#include "platform/os/text.h"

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

std::string sgr(std::uint32_t fg, std::uint32_t bg) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", (fg >> 16) & 255, (fg >> 8) & 255, fg & 255,
                (bg >> 16) & 255, (bg >> 8) & 255, bg & 255);
  return buf;
}

std::string move_to(int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; }

void terminal_size(int& columns, int& rows) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    columns = 80;
    rows = 25;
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

bool TtyHost::available() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

TtyHost::TtyHost() {
  if (::pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
}

TtyHost::~TtyHost() {
  leave_terminal();
  for (int fd : wake_pipe_)
    if (fd >= 0) ::close(fd);
}

void TtyHost::set_screen_provider(TtyScreenProvider provider) { provider_ = std::move(provider); }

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

void TtyHost::request_close(int exit_code) {
  exit_code_ = exit_code;
  queue_.close();
  // Ends the main thread's poll at once.
  if (wake_pipe_[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe_[1], &c, 1);
  }
}

void TtyHost::canvas_changed(const CanvasView&, const PixelRect&) { dirty_ = true; }

void TtyHost::set_caret(const Caret& caret) {
  std::lock_guard lock(draw_mutex_);
  caret_ = caret;
  dirty_ = true;
}

void TtyHost::beep() { write_out("\x07"); }

void TtyHost::write_out(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void TtyHost::enter_terminal() {
  if (raw_ || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  raw_ = true;
  write_out("\x1b[?1049h\x1b[?25l\x1b[2J");  // alternate screen, caret hidden, cleared
}

void TtyHost::leave_terminal() {
  if (!raw_) return;
  write_out("\x1b[0m\x1b[?25h\x1b[?1049l");
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  raw_ = false;
}

void TtyHost::redraw(bool full) {
  if (!provider_) return;
  std::lock_guard lock(draw_mutex_);
  dirty_ = false;
  const TtyScreen screen = provider_();
  int term_columns, term_rows;
  terminal_size(term_columns, term_rows);
  const int columns = std::min(screen.columns, term_columns), rows = std::min(screen.rows, term_rows);
  if (full || columns != shown_columns_ || rows != shown_rows_) {
    shown_.assign(static_cast<std::size_t>(columns) * rows, TtyCell{0, 0xFFFFFFFF, 0xFFFFFFFF});
    shown_columns_ = columns;
    shown_rows_ = rows;
  }
  std::string out = "\x1b[?25l";
  std::uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;
  for (int r = 0; r < rows; ++r) {
    int next_col = -1;
    for (int c = 0; c < columns; ++c) {
      const TtyCell& cell = screen.cells[static_cast<std::size_t>(r) * screen.columns + c];
      TtyCell& was = shown_[static_cast<std::size_t>(r) * columns + c];
      if (cell == was) continue;
      was = cell;
      if (next_col != c) out += move_to(r, c);
      if (cell.fg != fg || cell.bg != bg) {
        out += sgr(cell.fg, cell.bg);
        fg = cell.fg, bg = cell.bg;
      }
      os::append_utf8(out, cell.ch < 0x20 ? U' ' : cell.ch);
      next_col = c + 1;
    }
  }
  if (caret_.shape != CaretShape::hidden && screen.cell_width > 0 && screen.cell_height > 0) {
    out += move_to(caret_.y / screen.cell_height, caret_.x / screen.cell_width);
    out += "\x1b[?25h";
  }
  write_out(out);
}

// The main thread reads the terminal: keys reach the interpreter through the queue, and
// Ctrl-C also raises the break at once, while a program runs without reading keys.
void TtyHost::read_terminal(int wait_ms) {
  if (decoder_.pending_escape()) wait_ms = std::min(wait_ms, 50);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
  const int n = ::poll(fds, wake_pipe_[0] >= 0 ? 2 : 1, wait_ms);
  if (n > 0 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (::read(wake_pipe_[0], drain, sizeof drain) > 0) {
    }
  }
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP))) {
    char buf[256];
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got <= 0) {
      request_close(exit_code_);  // the terminal went away
      return;
    }
    decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)));
  } else if (n == 0 && decoder_.pending_escape()) {
    decoder_.flush_escape();
  }
  for (const InputEvent& ev : decoder_.take()) {
    if (ev.kind == InputKind::key && ev.key_code == 3 && interrupt_) interrupt_();
    queue_.push(ev);
  }
}

std::optional<InputEvent> TtyHost::wait_input(std::chrono::milliseconds timeout) {
  // Before waiting, show what the program drew.
  return queue_.wait(timeout, [this] {
    if (dirty_ && !modal_) redraw(false);
  });
}

void TtyHost::wake_input() { queue_.wake(); }

void TtyHost::start_timer(int id, std::chrono::milliseconds interval) { queue_.timers().start(id, interval); }
void TtyHost::stop_timer(int id) { queue_.timers().stop(id); }

void TtyHost::set_clipboard(std::string_view text_utf8, std::string_view) { clipboard_ = text_utf8; }
std::string TtyHost::clipboard_text() const { return clipboard_; }

MessageAnswer TtyHost::message_box(const MessageBox& box) {
  static constexpr const char* kLabels[] = {"[Enter] OK", "[Enter] OK  [Esc] Storno", "[A]no  [N]e",
                                            "[A]no  [N]e  [Esc] Storno", "[Enter] Znovu  [Esc] Storno",
                                            "[P]řerušit  [Z]novu  [I]gnorovat"};
  if (!raw_) {
    std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
    return MessageAnswer::ok;
  }
  // The screen first, so that its first paint does not cover the box; then no paint until
  // the box is answered.
  redraw(false);
  modal_ = true;
  int columns, rows;
  terminal_size(columns, rows);
  const std::string buttons = kLabels[static_cast<int>(box.buttons)];
  std::vector<std::string> lines = {box.caption, ""};
  std::string rest = box.text;
  for (std::size_t nl; (nl = rest.find('\n')) != std::string::npos; rest.erase(0, nl + 1)) lines.push_back(rest.substr(0, nl));
  lines.push_back(rest);
  lines.push_back("");
  lines.push_back(buttons);
  std::size_t width = 0;
  for (const auto& l : lines) {
    std::size_t pos = 0, n = 0;
    while (pos < l.size()) os::decode_utf8(l, pos), ++n;
    width = std::max(width, n);
  }
  const int w = static_cast<int>(std::min<std::size_t>(width + 4, static_cast<std::size_t>(columns)));
  const int top = std::max(0, (rows - static_cast<int>(lines.size()) - 2) / 2), left = std::max(0, (columns - w) / 2);
  std::string out = sgr(0x000000, 0xC0C0C0);
  for (int r = 0; r < static_cast<int>(lines.size()) + 2; ++r) {
    out += move_to(top + r, left) + std::string(static_cast<std::size_t>(w), ' ');
    if (r >= 1 && r <= static_cast<int>(lines.size())) out += move_to(top + r, left + 2) + lines[r - 1];
  }
  if (box.beep) out += "\x07";
  write_out(out);
  MessageAnswer answer = MessageAnswer::ok;
  for (bool done = false; !done;) {
    const auto ev = wait_input(std::chrono::milliseconds(1000));
    if (!ev) continue;
    if (ev->kind == InputKind::close) break;
    if (ev->kind != InputKind::key) continue;
    const std::uint32_t k = ev->key_code;
    const auto yes_no = box.buttons == MessageButtons::yes_no || box.buttons == MessageButtons::yes_no_cancel;
    done = true;
    if (k == 13) answer = yes_no ? (box.default_button == 1 ? MessageAnswer::no : MessageAnswer::yes)
                                 : box.buttons == MessageButtons::retry_cancel ? MessageAnswer::retry : MessageAnswer::ok;
    else if (k == 27) answer = box.buttons == MessageButtons::yes_no ? MessageAnswer::no : MessageAnswer::cancel;
    else if (yes_no && (k == 'a' || k == 'A' || k == 'y' || k == 'Y')) answer = MessageAnswer::yes;
    else if (yes_no && (k == 'n' || k == 'N')) answer = MessageAnswer::no;
    else done = false;
  }
  modal_ = false;
  redraw(true);
  return answer;
}

int TtyHost::exec(const std::function<void()>& interpreter) {
  enter_terminal();
  std::atomic<bool> finished{false};
  std::thread thread([&] {
    interpreter();
    finished = true;
  });
  // The main thread reads the keys and paints what the interpreter draws.
  while (!finished) {
    read_terminal(40);
    if (dirty_ && !finished && !modal_) redraw(false);
  }
  thread.join();
  leave_terminal();
  return exit_code_;
}

}  // namespace telun::platform
