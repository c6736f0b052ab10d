// screen_statements.cpp — the text output, window, frame, attribute and font statements,
// the $w../$h.. geometry values and the prompts on the character screen.
#include "screen/screen_statements.h"

#include "lang/vm/builtin_args.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/registry.h"
#include "lang/vm/statement_plan.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/expr_value.h"
#include "lang/vm/interactive.h"
#include "screen/screen_args.h"
#include "lang/compile/statement_text.h"
#include "lang/value/value.h"
#include "platform/host.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "screen/windows.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

constexpr char kQuote = '"';
constexpr char kAltQuote = static_cast<char>(0xAC);

// The text of an output statement: a string expression when it starts with a quote, else
// the rest of the line as it stands, trailing blanks included (then the line is used up).
std::string output_text(Statement& st, bool& line_used) {
  if (st.pos < st.text.size() && (st.text[st.pos] == ' ' || st.text[st.pos] == ',')) ++st.pos;
  const char c = st.pos < st.text.size() ? st.text[st.pos] : 0;
  if (c == kQuote || c == kAltQuote) {
    line_used = false;
    return eval_string(st.text, st.pos);
  }
  line_used = true;
  std::string text(st.text.substr(std::min(st.pos, st.text.size())));
  st.pos = st.text.size();
  return text;
}

struct XyzForm {
  bool positioned, new_line, keep_caret;
};

Outcome write_form(Statement& st, XyzForm form) {
  int row = -1, col = -1;
  if (form.positioned) {
    row = number_arg(st);
    comma(st);
    col = number_arg(st);
  }
  bool line_used = false;
  const std::string text = output_text(st, line_used);
  if (form.positioned) screen::cmd_xyz(row, col, text, form.new_line, form.keep_caret);
  else screen::cmd_xyzn(text, form.keep_caret);
  return line_used ? Outcome::line_done : Outcome::next;
}

// .beep: the host's warning sound.
Outcome stmt_beep(Interpreter&, Statement&) {
  platform::host().beep();
  return Outcome::next;
}

Outcome stmt_xyz(Interpreter&, Statement& st) { return write_form(st, {true, false, false}); }
Outcome stmt_xyzl(Interpreter&, Statement& st) { return write_form(st, {true, true, false}); }
Outcome stmt_xyzr(Interpreter&, Statement& st) { return write_form(st, {true, false, true}); }
Outcome stmt_xyzlr(Interpreter&, Statement& st) { return write_form(st, {true, true, true}); }
Outcome stmt_xyzn(Interpreter&, Statement& st) { return write_form(st, {false, false, false}); }
Outcome stmt_xyznr(Interpreter&, Statement& st) { return write_form(st, {false, false, true}); }

// .xy r,c[,expression] / .xyr: moves the writing position, then writes the value when one follows.
Outcome move_to(Statement& st, bool move_caret) {
  const int row = number_arg(st);
  comma(st);
  const int col = number_arg(st);
  screen::cmd_xy(row, col, move_caret);
  if (comma(st)) {
    const std::string text = string_arg(st);
    screen::cmd_xyzn(text, !move_caret);
  }
  return Outcome::next;
}
Outcome stmt_xy(Interpreter&, Statement& st) { return move_to(st, true); }
Outcome stmt_xyr(Interpreter&, Statement& st) { return move_to(st, false); }

// .xyx y,x[,expression] / .xyrx: as .xy and .xyr with a pixel position in the window.
Outcome move_to_pixel(Statement& st, bool move_caret) {
  const int y = number_arg(st);
  comma(st);
  const int x = number_arg(st);
  screen::cmd_xyx(y, x, move_caret);
  if (comma(st)) screen::cmd_xyzn(string_arg(st), !move_caret);
  return Outcome::next;
}
Outcome stmt_xyx(Interpreter&, Statement& st) { return move_to_pixel(st, true); }
Outcome stmt_xyrx(Interpreter&, Statement& st) { return move_to_pixel(st, false); }

// .xywr r,c,width,text: the text (a string expression) word-wrapped from (r, c).
Outcome stmt_xywr(Interpreter&, Statement& st) {
  const int row = number_arg(st);
  comma(st);
  const int col = number_arg(st);
  comma(st);
  const int width = number_arg(st);
  comma(st);
  screen::cmd_xywr(row, col, width, string_arg(st));
  return Outcome::next;
}

// cls(a) clears the window in attribute a; cls(r,c,h,w[,a]) clears a rectangle of it.
Outcome stmt_cls_paren(Interpreter&, Statement& st) {
  int args[5];
  int n = 0;
  args[n++] = number_arg(st, stop_at_paren);
  while (n < 5 && comma(st)) args[n++] = number_arg(st, stop_at_paren);
  close_paren(st);
  if (n == 1) screen::cmd_cls_in(static_cast<std::uint16_t>(args[0]));
  else if (n >= 4) screen::cmd_clear_cells(args[0], args[1], args[2], args[3], n == 5 ? args[4] : -1);
  else raise_error(kErrParamList);
  return Outcome::next;
}

Outcome stmt_cls(Interpreter&, Statement& st) {
  st.pos = st.text.size();
  screen::cmd_cls();
  return Outcome::line_done;
}

// .okno(top,left,height,width[,attr[,frame[,title[,flags[,footer]]]]])
Outcome stmt_okno(Interpreter&, Statement& st) {
  if (screen::cmd_okno(okno_args(st)) < 0) raise_error(kErrNoFreeBlocks);
  return Outcome::next;
}

// .opnwin( .clswin( .remwin(: an optional window number, then `)`.
Outcome stmt_opnwin(Interpreter&, Statement& st) { screen::cmd_opnwin(window_arg(st)); return Outcome::next; }
Outcome stmt_clswin(Interpreter&, Statement& st) { screen::cmd_clswin(window_arg(st)); return Outcome::next; }
Outcome stmt_remwin(Interpreter&, Statement& st) { screen::cmd_remwin(window_arg(st)); return Outcome::next; }

Outcome stmt_setshadow(Interpreter&, Statement& st) {
  screen::cmd_setshadow(number_arg(st) != 0);
  return Outcome::next;
}

Outcome stmt_set_attr(Interpreter&, Statement& st) {
  screen::cmd_set_attr(static_cast<std::uint16_t>(number_arg(st)));
  return Outcome::next;
}

Outcome stmt_setfnt(Interpreter&, Statement& st) {
  screen::cmd_setfnt(number_arg(st));
  return Outcome::next;
}

Outcome stmt_setfntw(Interpreter&, Statement& st) {
  const std::string name = string_arg(st);
  const std::string host = os::host_path(os::internal_to_utf8(name));
  if (!screen::cmd_setfntw(host)) raise_error(kErrFileNotFound, host);
  return Outcome::next;
}

// .frame style[,title[,align[,footer[,align]]]]
Outcome stmt_frame(Interpreter&, Statement& st) {
  const int style = number_arg(st);
  std::string title, footer;
  int title_align = 1, footer_align = 1;
  if (comma(st)) title = string_arg(st);
  if (comma(st)) title_align = number_arg(st);
  if (comma(st)) footer = string_arg(st);
  if (comma(st)) footer_align = number_arg(st);
  screen::cmd_frame(style, title, title_align, footer, footer_align);
  return Outcome::next;
}

// .horni( .dolni( .leftside( .prava(: text[,align]) on one side of the window's frame.
template <screen::FrameSide side>
Outcome stmt_side(Interpreter&, Statement& st) {
  const std::string text = string_arg(st, stop_at_paren);
  int align = 1;
  if (comma(st)) align = number_arg(st, stop_at_paren);
  close_paren(st);
  screen::cmd_side_text(side, text, align);
  return Outcome::next;
}

// .writeside(side,text[,align]): side 0 top, 1 bottom, 2 left, 3 right.
Outcome stmt_writeside(Interpreter&, Statement& st) {
  const int side = number_arg(st, stop_at_paren);
  comma(st);
  const std::string text = string_arg(st, stop_at_paren);
  int align = 1;
  if (comma(st)) align = number_arg(st, stop_at_paren);
  close_paren(st);
  if (!screen::cmd_writeside(side, text, align)) raise_error(kErrParamList);
  return Outcome::next;
}

// .line_char r,c,ch[,mask]: ch is a character code or a one-character string.
Outcome stmt_line_char(Interpreter&, Statement& st) {
  const int row = number_arg(st);
  comma(st);
  const int col = number_arg(st);
  comma(st);
  skip_blanks(st.text, st.pos);
  const Value v = eval_value(st.text, st.pos);
  const unsigned char ch = v.is_string() ? static_cast<unsigned char>(v.text.empty() ? ' ' : v.text[0])
                                        : static_cast<unsigned char>(integer_part(v.num));
  int mask = 0xFF;
  if (more(st)) mask = number_arg(st);
  screen::cmd_line_char(row, col, ch, mask);
  return Outcome::next;
}

Outcome stmt_codepage(Interpreter&, Statement& st) {
  screen::cmd_codepage(number_arg(st));
  return Outcome::next;
}

// .roll n: the current window's contents turn up n lines (down when negative).
Outcome stmt_roll(Interpreter&, Statement& st) {
  screen::cmd_roll(number_arg(st));
  return Outcome::next;
}

// .scroll n: the current window's contents move up n lines (down when negative).
Outcome stmt_scroll(Interpreter&, Statement& st) {
  screen::cmd_scroll(number_arg(st));
  return Outcome::next;
}

Outcome stmt_refresh(Interpreter&, Statement&) {
  screen::cmd_refresh();
  return Outcome::next;
}

void install_prompt_hooks() {
  auto& hooks = prompt_hooks();
  hooks.show_prompt = [](std::string_view prompt) { screen::show_prompt(prompt); };
  hooks.show_hint = [](std::string_view hint) { screen::show_hint(hint); };
  hooks.show_input = [](std::string_view line, bool done) { screen::show_input(line, done); };
}

// The screen writers go on with the next statement or line: their steps run them.
constexpr StatementEntry kStatements[] = {
    {Kw::beep, stmt_beep, plan_command},
    {Kw::xyz, stmt_xyz, plan_command},
    {Kw::xyzl, stmt_xyzl, plan_command},
    {Kw::xyzr, stmt_xyzr, plan_command},
    {Kw::xyzlr, stmt_xyzlr, plan_command},
    {Kw::xyzn, stmt_xyzn, plan_command},
    {Kw::xyznr, stmt_xyznr, plan_command},
    {Kw::xy, stmt_xy, plan_command},
    {Kw::xyr, stmt_xyr, plan_command},
    {Kw::xyx, stmt_xyx},
    {Kw::xyrx, stmt_xyrx},
    {Kw::xywr, stmt_xywr},
    {Kw::setfnt, stmt_setfnt},
    {Kw::setfntw, stmt_setfntw},
    {Kw::set_attr, stmt_set_attr},
    {Kw::line_char, stmt_line_char},
    {Kw::refresh, stmt_refresh},
    {Kw::frame, stmt_frame},
    {Kw::codepage, stmt_codepage},
    {Kw::okno, stmt_okno},
    {Kw::horni, stmt_side<screen::FrameSide::top>},
    {Kw::dolni, stmt_side<screen::FrameSide::bottom>},
    {Kw::leftside, stmt_side<screen::FrameSide::left>},
    {Kw::prava, stmt_side<screen::FrameSide::right>},
    {Kw::opnwin, stmt_opnwin},
    {Kw::clswin, stmt_clswin},
    {Kw::remwin, stmt_remwin},
    {Kw::setshadow, stmt_setshadow},
    {Kw::roll, stmt_roll},
    {Kw::writeside, stmt_writeside},
    {Kw::scroll, stmt_scroll},
    {Kw::shell_cls, stmt_cls},
    {Kw::shell_cls_paren, stmt_cls_paren},
};

void setup() {
  eval_hooks().geometry = [](char which, std::string_view code) -> std::int64_t {
    long v = 0;
    return screen::geometry_value(which, code, v) ? v : 0;
  };
  install_prompt_hooks();
}

}  // namespace

Tables screen_statement_tables() { return {.statements = kStatements, .setup = setup}; }

void open_screen_statements() {
  open_tables(screen_statement_tables());
  open_tables(window_statement_tables());
}

}  // namespace telun::lang
