// window_statements.cpp — the .win( families, .subwin(, .movwin, .winsize(, .putwin and .getwin(.
#include "screen/screen_args.h"
#include "screen/screen_statements.h"
#include "lang/vm/dispatch.h"
#include "lang/compile/statement_text.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "screen/commands.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

constexpr int kFrameGiven = -1;  // the frame style is an argument of the statement

// .win(r,c,h,w[,attr[,frame[,title[,footer]]]]); the forms with a fixed frame leave out `frame`.
template <int frame, bool shadow>
Outcome stmt_win(Interpreter&, Statement& st) {
  screen::OknoArgs a;
  window_rect_args(st, a);
  a.frame = frame == kFrameGiven ? 2 : frame;
  if (comma(st)) a.attribute = number_arg(st, stop_at_paren);
  if (frame == kFrameGiven && comma(st)) a.frame = number_arg(st, stop_at_paren);
  if (comma(st)) a.title = string_arg(st, stop_at_paren);
  if (comma(st)) a.footer = string_arg(st, stop_at_paren);
  close_paren(st);
  a.flags = shadow ? screen::kWindowShadow : 0;
  if (screen::cmd_okno(a) < 0) raise_error(kErrNoFreeBlocks);
  return Outcome::next;
}

// .winw(r,c,text[,attr[,frame[,title]]]); .winw1( .. .winw3( leave out `frame`.
template <int frame>
Outcome stmt_winw(Interpreter&, Statement& st) {
  screen::TextWindowArgs a;
  position_args(st, a.top, a.left);
  comma(st);
  a.text = string_arg(st, stop_at_paren);
  if (frame != kFrameGiven) a.frame = frame;
  if (comma(st)) a.attribute = number_arg(st, stop_at_paren);
  if (frame == kFrameGiven && comma(st)) a.frame = number_arg(st, stop_at_paren);
  if (comma(st)) a.title = string_arg(st, stop_at_paren);
  close_paren(st);
  if (screen::cmd_winw(a) < 0) raise_error(kErrNoFreeBlocks);
  return Outcome::next;
}

// .subwin(r,c,h,w[,attr[,frame[,title[,flags[,footer]]]]]): r and c count in the current
// window's inside, which holds the new window; no frame unless one is given.
Outcome stmt_subwin(Interpreter&, Statement& st) {
  screen::OknoArgs a = okno_args(st, 0);
  a.inside_current = true;
  if (screen::cmd_okno(a) < 0) raise_error(kErrNoFreeBlocks);
  return Outcome::next;
}

// The window of .movwin, .winsize( and .putwin: 225 unless it can be moved.
void check_movable(int n) {
  if (!screen::movable_window(n)) raise_error(kErrParamList);
}

// .movwin r,c[,n]
Outcome stmt_movwin(Interpreter&, Statement& st) {
  const int row = number_arg(st);
  comma(st);
  const int col = number_arg(st);
  const int n = more(st) ? number_arg(st) : -1;
  check_movable(n);
  if (!screen::cmd_movwin(row, col, n)) raise_error(kErrNoFreeBlocks);
  return Outcome::next;
}

// .winsize(h,w[,n])
Outcome stmt_winsize(Interpreter&, Statement& st) {
  const int height = number_arg(st, stop_at_paren);
  comma(st);
  const int width = number_arg(st, stop_at_paren);
  const int n = comma(st) ? number_arg(st, stop_at_paren) : -1;
  close_paren(st);
  check_movable(n);
  if (!screen::cmd_winsize(height, width, n)) raise_error(kErrNoFreeBlocks);
  return Outcome::next;
}

Outcome stmt_putwin(Interpreter&, Statement&) {
  check_movable(-1);
  if (!screen::cmd_putwin()) raise_error(kErrNoFreeBlocks);
  return Outcome::next;
}

// .getwin(n,top,left,height,width[,hidden]): numeric variables get the window's outer
// rectangle in screen cells, `hidden` 1 or 0.
Outcome stmt_getwin(Interpreter&, Statement& st) {
  const int n = number_arg(st, stop_at_paren);
  std::string names[5];
  int count = 0;
  while (count < 5 && comma(st)) {
    skip_blanks(st.text, st.pos);
    names[count++] = read_variable_name(st.text, st.pos);
  }
  close_paren(st);
  screen::WindowGeometry g;
  if (count < 4 || !screen::cmd_getwin(n, g)) raise_error(kErrParamList);
  const int values[5] = {g.top, g.left, g.height, g.width, g.hidden ? 1 : 0};
  for (int i = 0; i < count; ++i) variables().store_number(names[i], Num::integer(values[i]));
  return Outcome::next;
}

constexpr StatementEntry kStatements[] = {
    {Kw::win, stmt_win<kFrameGiven, false>},
    {Kw::win1, stmt_win<1, false>},
    {Kw::win2, stmt_win<2, false>},
    {Kw::wino, stmt_win<0, false>},
    {Kw::swin, stmt_win<kFrameGiven, true>},
    {Kw::swin1, stmt_win<1, true>},
    {Kw::swin2, stmt_win<2, true>},
    {Kw::swino, stmt_win<0, true>},
    {Kw::winw, stmt_winw<kFrameGiven>},
    {Kw::winw1, stmt_winw<1>},
    {Kw::winw2, stmt_winw<2>},
    {Kw::winw3, stmt_winw<3>},
    {Kw::subwin, stmt_subwin},
    {Kw::winsize, stmt_winsize},
    {Kw::getwin, stmt_getwin},
    {Kw::movwin, stmt_movwin},
    {Kw::putwin, stmt_putwin},
};

}  // namespace

Tables window_statement_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
