// screen_args.cpp — reading the arguments of the screen and window statements.
#include "screen/screen_args.h"

#include "lang/vm/builtin_args.h"
#include "lang/compile/statement_text.h"
#include "shell/run_error.h"

namespace telun::lang {

// The value is clamped while still 64 bits wide, before the cast to int, so a huge argument
// saturates instead of wrapping: 2,000,000 comes back as 1,048,576.
int number_arg(Statement& st, unsigned stop) {
  skip_blanks(st.text, st.pos);
  // Far outside any screen, so that cells turned into pixels (and tenths) stay in an int.
  constexpr std::int64_t kLimit = 1 << 20;
  const auto v = static_cast<std::int64_t>(integer_part(eval_number(st.text, st.pos, -1, stop)));
  return static_cast<int>(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

std::string string_arg(Statement& st, unsigned stop) {
  skip_blanks(st.text, st.pos);
  return eval_string(st.text, st.pos, stop);
}

// Looks ahead on a copy of the position. When there is no comma, st.pos stays in front of the
// blanks, and more() depends on that to tell whether blanks were there.
bool comma(Statement& st) {
  std::size_t p = st.pos;
  skip_blanks(st.text, p);
  if (p < st.text.size() && st.text[p] == ',') {
    st.pos = p + 1;
    return true;
  }
  return false;
}

bool more(Statement& st) {
  if (comma(st)) return true;
  std::size_t p = st.pos;
  skip_blanks(st.text, p);
  // p > st.pos demands at least one blank as separator; the blanks themselves are left for the
  // next argument reader to skip.
  return p > st.pos && p < st.text.size() && st.text[p] != ';';
}

void close_paren(Statement& st) {
  skip_blanks(st.text, st.pos);
  if (st.pos >= st.text.size() || st.text[st.pos] != ')') raise_error(kErrCloseParen);
  ++st.pos;
}

int window_arg(Statement& st) {
  skip_blanks(st.text, st.pos);
  int n = -1;
  // An empty `()` leaves n at -1. At the end of the text nothing is evaluated either, and
  // close_paren then raises the error.
  if (st.pos < st.text.size() && st.text[st.pos] != ')') n = number_arg(st, stop_at_paren);
  close_paren(st);
  return n;
}

void position_args(Statement& st, int& top, int& left) {
  top = number_arg(st, stop_at_paren);
  comma(st);
  left = number_arg(st, stop_at_paren);
}

void window_rect_args(Statement& st, screen::OknoArgs& a) {
  position_args(st, a.top, a.left);
  comma(st);
  a.height = number_arg(st, stop_at_paren);
  comma(st);
  a.width = number_arg(st, stop_at_paren);
}

screen::OknoArgs okno_args(Statement& st, int default_frame) {
  screen::OknoArgs a;
  a.frame = default_frame;
  window_rect_args(st, a);
  // A comma that is not found leaves the position alone, so the remaining tests fail too and
  // close_paren checks what stands there. `2,5,10,40,7)` sets attribute 7 and keeps default_frame.
  if (comma(st)) a.attribute = number_arg(st, stop_at_paren);
  if (comma(st)) a.frame = number_arg(st, stop_at_paren);
  if (comma(st)) a.title = string_arg(st, stop_at_paren);
  if (comma(st)) a.flags = number_arg(st, stop_at_paren);
  if (comma(st)) a.footer = string_arg(st, stop_at_paren);
  close_paren(st);
  return a;
}

}  // namespace telun::lang
