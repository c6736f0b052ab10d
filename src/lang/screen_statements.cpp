// screen_statements.cpp — the text output statements of class 1 (.xy, .xyr, the .xyz family)
// and the shell's clr / cls, over the screen's commands.
#include "lang/dispatch.h"
#include "lang/expr_value.h"
#include "lang/statement_text.h"
#include "screen/commands.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

constexpr int kErrBadArguments = 103;

int whole_number(Statement& st) {
  skip_blanks(st.text, st.pos);
  const Num n = eval_number(st.text, st.pos);
  return static_cast<int>(n.is_real() ? n.d : static_cast<double>(n.v / pow10(n.places)));
}

// "r,c" at the scan position; with text_follows the comma before the text is taken too.
void row_and_column(Statement& st, int& row, int& col, bool text_follows) {
  row = whole_number(st);
  skip_blanks(st.text, st.pos);
  if (st.pos >= st.text.size() || st.text[st.pos] != ',') raise_error(kErrBadArguments);
  ++st.pos;
  col = whole_number(st);
  if (text_follows) {
    if (st.pos < st.text.size() && st.text[st.pos] == ',') ++st.pos;
  }
}

// The text is the rest of the line as stored (its trailing blanks are data).
std::string_view text_rest(Statement& st) {
  const std::string_view t = st.text.substr(std::min(st.pos, st.text.size()));
  st.pos = st.text.size();
  return t;
}

Outcome xyz_at(Statement& st, bool new_line, bool keep_caret) {
  int row, col;
  row_and_column(st, row, col, true);
  screen::cmd_xyz(row, col, text_rest(st), new_line, keep_caret);
  return Outcome::line_done;
}

Outcome stmt_xyz(Interpreter&, Statement& st) { return xyz_at(st, false, false); }
Outcome stmt_xyzl(Interpreter&, Statement& st) { return xyz_at(st, true, false); }
Outcome stmt_xyzr(Interpreter&, Statement& st) { return xyz_at(st, false, true); }
Outcome stmt_xyzlr(Interpreter&, Statement& st) { return xyz_at(st, true, true); }

Outcome stmt_xyzn(Interpreter&, Statement& st) {
  if (st.pos < st.text.size() && blank(st.text[st.pos])) ++st.pos;  // the blank after the keyword
  screen::cmd_xyzn(text_rest(st));
  return Outcome::line_done;
}
Outcome stmt_xyznr(Interpreter&, Statement& st) {
  if (st.pos < st.text.size() && blank(st.text[st.pos])) ++st.pos;
  screen::cmd_xyzn(text_rest(st), true);
  return Outcome::line_done;
}

Outcome move_to(Statement& st, bool caret) {
  int row, col;
  row_and_column(st, row, col, false);
  screen::cmd_xy(row, col, caret);
  return Outcome::line_done;  // r,c take the line (a comma after them does not repeat it)
}
Outcome stmt_xy(Interpreter&, Statement& st) { return move_to(st, true); }
Outcome stmt_xyr(Interpreter&, Statement& st) { return move_to(st, false); }

Outcome stmt_cls(Interpreter&, Statement&) {
  screen::cmd_cls();
  return Outcome::next;
}

}  // namespace

void register_screen_statements() {
  set_handler(1, 35, stmt_xyz);
  set_handler(1, 39, stmt_xyzl);
  set_handler(1, 41, stmt_xyzr);
  set_handler(1, 58, stmt_xyzlr);
  set_handler(1, 33, stmt_xyzn);
  set_handler(1, 57, stmt_xyznr);
  set_handler(1, 36, stmt_xy);
  set_handler(1, 42, stmt_xyr);
  set_handler(10, 6, stmt_cls);
}

}  // namespace telun::lang
