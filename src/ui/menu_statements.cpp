// menu_statements.cpp — .menu( .txtmen( .bigmen( .setmen( .endmen, .pdmenw .pdmenc .pdmen
// .pdmenxy .pdreset, and the function mdnu. Their forms are in docs/language.md.
#include "ui/menu_statements.h"

#include <array>
#include <optional>

#include "lang/compile/keyword_ids.h"
#include "lang/compile/statement_text.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "lang/vm/builtin_args.h"
#include "lang/vm/builtin_table.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/registry.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/statement_args.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "screen/screen_args.h"
#include "lib/shell_words.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "shell/config.h"
#include "shell/run_error.h"
#include "ui/choice_list.h"
#include "ui/menu_bar.h"
#include "ui/menu_file.h"
#include "ui/pulldown_menu.h"

namespace telun::ui {
namespace {

using lang::Interpreter;
using lang::Kw;
using lang::Outcome;
using lang::Statement;


// What the last list left for mdnu and the options .setmen gave the next one.
struct MenuState {
  std::vector<bool> marked;
  ChoiceHeader next;             // options of the next list (.setmen)
  bool next_set = false;
  std::optional<MenuDefinition> kept;  // .pdmenc
  int kept_x = -1, kept_y = -1;        // .pdmenxy (pixels of the screen)
  std::vector<int> open_windows;       // lists left open by .opnmen(, oldest first
  std::array<std::uint16_t, 4> attributes{};  // .setmenw: the lists' attributes
};
MenuState& state() {
  static MenuState s;
  return s;
}

void store_number(std::string_view name, std::int64_t value) {
  lang::variables().store_number(name, lang::Num::integer(value));
}

// The name of the variable a command stores into.
std::string target_name(Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  return lang::read_target(st.text, st.pos).name;
}

bool at_comma(Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && st.text[st.pos] == ',') {
    ++st.pos;
    return true;
  }
  return false;
}

// (row, col[, height[, width]]) of the list commands, in screen cells counted from 0.
void read_list_place(Statement& st, ChoiceHeader& h) {
  h.row = lang::number_arg(st, lang::stop_at_paren);
  if (!lang::comma(st)) raise_error(kErrBadArguments);
  h.col = lang::number_arg(st, lang::stop_at_paren);
  if (lang::comma(st)) {
    h.height = lang::number_arg(st, lang::stop_at_paren);
    if (lang::comma(st)) h.width = lang::number_arg(st, lang::stop_at_paren);
  }
  lang::close_paren(st);
}

ChoiceHeader take_next_header() {
  MenuState& s = state();
  ChoiceHeader h = s.next_set ? s.next : ChoiceHeader{};
  if (h.attributes == std::array<std::uint16_t, 4>{}) h.attributes = s.attributes;
  s.next_set = false;
  s.next = {};
  return h;
}

// Runs a list and stores its results: the variable gets the chosen item (0 after Esc),
// $symtyp the key that ended it, and mdnu the marks.
void run_list(const ChoiceHeader& h, const std::string& name, const std::vector<std::string>& items) {
  const ChoiceResult r = choose_from_list(h, static_cast<int>(items.size()),
                                          [&items](int i) { return items[static_cast<std::size_t>(i)]; });
  state().marked = r.marked;
  store_number(name, r.chosen);
  store_number("$symtyp", r.key);
  if (r.window >= 0) {
    state().open_windows.push_back(r.window);
    store_number("$stav", r.window);
  }
}

// .menu(row, col[, height[, width]]) name [, title]: the item lines follow up to .endmen.
// .opnmen( the same, its list staying on the screen ($stav: its window number).
// .wmenu( the same, drawn without a frame inside the current window: row and col count from
// the window's inside.
// .grdmen( the same with items whose cells are separated by `|`, shown as aligned columns.
enum class ListPlace { menu, kept, in_window, grid };

// Items of cells separated by `|` as columns: each cell padded to its column's widest.
std::vector<std::string> grid_items(const std::vector<std::string>& items) {
  std::vector<std::vector<std::string>> rows;
  std::vector<int> widths;
  for (const std::string& item : items) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
      const std::size_t bar = item.find('|', start);
      cells.push_back(item.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], screen::text_cells(cells[c]));
    }
    rows.push_back(std::move(cells));
  }
  std::vector<std::string> out;
  for (const auto& cells : rows) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c) line += "  ";
      line += cells[c];
      if (c + 1 < cells.size()) line.append(static_cast<std::size_t>(widths[c] - screen::text_cells(cells[c])), ' ');
    }
    out.push_back(std::move(line));
  }
  return out;
}

template <ListPlace Place>
Outcome stmt_menu(Interpreter& in, Statement& st) {
  ChoiceHeader h = take_next_header();
  h.keep_open = Place == ListPlace::kept;
  read_list_place(st, h);
  if constexpr (Place == ListPlace::in_window) {
    const screen::Window& w = screen::current_window();
    const screen::Screen& s = screen::screen();
    h.frame = false;
    h.row = std::max(0, h.row) + w.inner.top / std::max(1, s.unit_h);
    h.col = std::max(0, h.col) + w.inner.left / std::max(1, s.unit_w);
  }
  const std::string name = target_name(st);
  if (at_comma(st)) h.title = lang::eval_string(st.text, st.pos);
  std::vector<std::string> items;
  std::size_t index = in.line_index() + 1;
  std::string_view line;
  std::uint8_t cls = 0, code = 0;
  for (;; ++index) {
    if (!in.peek_line(index, line, cls, code)) raise_error(kErrNoMenuOpen, "menu");
    if (cls == lang::class_of(lang::Kw::endmen) && code == lang::code_of(lang::Kw::endmen)) break;
    const std::string_view t = lang::trim_blanks(line);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') items.emplace_back(t.substr(1, t.size() - 2));
    else items.emplace_back(t);
  }
  run_list(h, name, Place == ListPlace::grid ? grid_items(items) : items);
  in.jump_to({index + 1, 0});
  return Outcome::jump;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// .txtmen(row, col[, height[, width]]) name = text: each line of the text is an item.
// .bigmen(row, col[, height[, width]]) name = file: each line of the text file is an item.
// .grdtxt( as .txtmen( with the cells of each line, separated by `|`, in aligned columns.
template <bool FromFile, bool Grid = false>
Outcome stmt_text_menu(Interpreter&, Statement& st) {
  ChoiceHeader h = take_next_header();
  read_list_place(st, h);
  const std::string name = target_name(st);
  lang::skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && st.text[st.pos] == '=') ++st.pos;
  std::string text = lang::eval_string(st.text, st.pos);
  if constexpr (FromFile) {
    std::string bytes;
    const std::string path = os::host_path(os::internal_to_utf8(text));
    if (!os::read_file(path, bytes)) raise_error(kErrFileOpen, text);
    text = std::move(bytes);
  }
  run_list(h, name, Grid ? grid_items(lines_of(text)) : lines_of(text));
  return Outcome::next;
}

// .setmen(current[, options]): the next list starts at item `current`; options are two-letter
// codes: "ma" marking, "se" search by typing, "st" a shadow, "nf" no frame.
Outcome stmt_setmen(Interpreter&, Statement& st) {
  MenuState& s = state();
  s.next = {};
  s.next.current = lang::number_arg(st, lang::stop_at_paren);
  if (lang::comma(st)) {
    const std::string options = lang::lower_copy(lang::string_arg(st, lang::stop_at_paren));
    s.next.marking = options.find("ma") != std::string::npos;
    s.next.search = options.find("se") != std::string::npos;
    s.next.shadow = options.find("st") != std::string::npos;
    s.next.frame = options.find("nf") == std::string::npos;
    if (s.next.marking) s.next.hint = os::utf8_to_internal(kMarkingHint);
  }
  lang::close_paren(st);
  s.next_set = true;
  return Outcome::next;
}

Outcome stmt_endmen(Interpreter&, Statement&) { raise_error(kErrNoMenuOpen); }

// The menu windows left open: n counts them from 1 (oldest first); n < 0 the newest.
int open_menu_window(int n) {
  const std::vector<int>& w = state().open_windows;
  if (w.empty()) return -1;
  if (n < 0) return w.back();
  return n >= 1 && n <= static_cast<int>(w.size()) ? w[static_cast<std::size_t>(n - 1)] : -1;
}

// .clsmen(n) hides open menu n, .remmen(n) closes it and the menus opened after it, .stpmen
// closes every open menu.
Outcome stmt_clsmen(Interpreter&, Statement& st) {
  const int n = lang::window_arg(st);
  if (const int w = open_menu_window(n); w >= 0) screen::hide_window(w);
  return Outcome::next;
}

void close_menus_from(std::size_t index) {
  std::vector<int>& w = state().open_windows;
  if (index >= w.size()) return;
  screen::close_windows_down_to(w[index]);
  w.resize(index);
}

Outcome stmt_remmen(Interpreter&, Statement& st) {
  const int n = lang::window_arg(st);
  const std::vector<int>& w = state().open_windows;
  if (w.empty()) return Outcome::next;
  close_menus_from(n >= 1 ? static_cast<std::size_t>(n - 1) : w.size() - 1);
  return Outcome::next;
}

Outcome stmt_stpmen(Interpreter&, Statement&) {
  close_menus_from(0);
  return Outcome::next;
}

// .setmenw normal, current[, marked[, frame]]: the attributes of the lists from now on (0: the
// window's).
Outcome stmt_setmenw(Interpreter&, Statement& st) {
  std::array<std::uint16_t, 4> a{};
  a[0] = static_cast<std::uint16_t>(lang::number_arg(st));
  for (std::size_t i = 1; i < a.size() && lang::comma(st); ++i) a[i] = static_cast<std::uint16_t>(lang::number_arg(st));
  state().attributes = a;
  return Outcome::next;
}

// The definition lines after the current line up to the `$` line; returns the index after it.
std::size_t read_definition(Interpreter& in, std::vector<std::string_view>& lines) {
  std::size_t index = in.line_index() + 1;
  std::string_view line;
  while (in.peek_line(index, line)) {
    ++index;
    if (lang::trim_left(line).starts_with('$')) return index;
    lines.push_back(line);
  }
  raise_error(kErrMenuLevel, "$");
}

// A position number: cells counted from 1 in the current window, or pixels with `#`.
std::optional<int> read_position(Statement& st, bool vertical) {
  lang::skip_blanks(st.text, st.pos);
  if (st.pos >= st.text.size() || st.text[st.pos] == ',') return std::nullopt;
  const std::int64_t n = lang::integer_at(st.text, st.pos);
  const screen::Window& w = screen::current_window();
  if (st.pos < st.text.size() && st.text[st.pos] == '#') {
    ++st.pos;
    return (vertical ? w.inner.top : w.inner.left) + static_cast<int>(n);
  }
  const int unit = vertical ? w.line_height : w.advance;
  return (vertical ? w.inner.top : w.inner.left) + static_cast<int>(std::max<std::int64_t>(n - 1, 0)) * unit;
}

PulldownOptions read_options(Statement& st) {
  PulldownOptions o;
  const std::string text = lang::lower_copy(lang::rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  const std::size_t hm = text.find("hm");
  if (hm != std::string::npos) {
    o.keep_bar = true;
    o.keep_lists = text.compare(hm + 2, 2, ":2") == 0;
  }
  // "im" is accepted; the switch that would make it turn Esc into Enter is not part of this
  // run time, so Esc keeps its meaning.
  return o;
}

// $vstpol keeps its size: a text is cut or padded with blanks to it.
void store_status_text(std::string text) {
  lang::VariableArea& v = lang::variables();
  const lang::Lookup l = v.find("$vstpol");
  if (!l.found) return;
  text.resize(v.string_at(l.value).size(), ' ');
  v.store_string("$vstpol", text);
}

// The menu's results: the variable gets the value, $stav the item number, $symtyp the key
// that ended the menu, $veta and $form the chosen item's row and column (from 1), $vstpol
// its text.
void store_pulldown(const std::string& name, const PulldownResult& r) {
  lang::variables().store_string(name, r.value);
  store_number("$stav", r.item);
  store_number("$symtyp", r.key);
  store_number("$veta", r.item ? r.row + 1 : 0);
  store_number("$form", r.item ? r.col + 1 : 0);
  store_status_text(r.text);
}

std::string current_value_of(const std::string& name) {
  const lang::Lookup l = lang::variables().find(name);
  if (l.found && l.type == lang::VarType::string) return std::string(lang::variables().string_at(l.value));
  return {};
}

// .pdmenw name [col [row]] [, n1 [n2]] [, options], the definition lines up to `$`.
Outcome stmt_pdmenw(Interpreter& in, Statement& st) {
  std::vector<std::string_view> lines;
  const std::size_t after = read_definition(in, lines);
  const MenuDefinition menu = parse_menu_lines(lines);
  const std::string name = target_name(st);
  const screen::Window& w = screen::current_window();
  const int x = read_position(st, false).value_or(w.inner.left);
  const int y = read_position(st, true).value_or(w.inner.top);
  if (at_comma(st)) {
    // Two further numbers may come before the options; they are read and change nothing here.
    lang::skip_blanks(st.text, st.pos);
    const auto number_here = [&st] {
      lang::skip_blanks(st.text, st.pos);
      return st.pos < st.text.size() && ((st.text[st.pos] >= '0' && st.text[st.pos] <= '9') || st.text[st.pos] == '-');
    };
    if (number_here()) {
      lang::integer_at(st.text, st.pos);
      if (number_here()) lang::integer_at(st.text, st.pos);
      at_comma(st);
    }
  }
  const PulldownOptions options = read_options(st);
  store_pulldown(name, run_pulldown_menu(menu, x, y, current_value_of(name), options));
  in.jump_to({after, 0});
  return Outcome::jump;
}

// .pdmenc, the definition lines up to `$`: kept for .pdmen.
Outcome stmt_pdmenc(Interpreter& in, Statement&) {
  std::vector<std::string_view> lines;
  const std::size_t after = read_definition(in, lines);
  state().kept = parse_menu_lines(lines);
  in.jump_to({after, 0});
  return Outcome::jump;
}

// .pdmenxy col row: where .pdmen puts the kept menu's bar.
Outcome stmt_pdmenxy(Interpreter&, Statement& st) {
  const screen::Window& w = screen::current_window();
  state().kept_x = read_position(st, false).value_or(w.inner.left);
  state().kept_y = read_position(st, true).value_or(w.inner.top);
  return Outcome::next;
}

// .pdmen name [, options]: runs the kept menu.
Outcome stmt_pdmen(Interpreter&, Statement& st) {
  MenuState& s = state();
  if (!s.kept) raise_error(kErrMenuNotDefined);
  const std::string name = target_name(st);
  at_comma(st);
  const PulldownOptions options = read_options(st);
  const screen::Window& w = screen::current_window();
  const int x = s.kept_x >= 0 ? s.kept_x : w.inner.left, y = s.kept_y >= 0 ? s.kept_y : w.inner.top;
  store_pulldown(name, run_pulldown_menu(*s.kept, x, y, current_value_of(name), options));
  return Outcome::next;
}

Outcome stmt_pdreset(Interpreter&, Statement&) {
  state().kept.reset();
  state().kept_x = state().kept_y = -1;
  return Outcome::next;
}

// mdnu(n): 1 when item n of the last list was marked, else 0; mdnu(0) the number of marks.
lang::Value fn_mdnu(lang::BuiltinArgs& args) {
  const std::int64_t n = args.more() ? args.integer(0, INT32_MAX) : 0;
  const std::vector<bool>& marked = state().marked;
  if (n == 0) return lang::integer_result(std::count(marked.begin(), marked.end(), true));
  return lang::integer_result(n <= static_cast<std::int64_t>(marked.size()) && marked[n - 1] ? 1 : 0);
}

// A menu name as a host path: ".xmn" (or ext) added when it has no extension of its own.
std::string menu_path(std::string_view name, const char* ext) {
  std::string utf8 = os::internal_to_utf8(name);
  const std::size_t slash = utf8.find_last_of("\\/");
  if (utf8.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) utf8 += ext;
  return os::host_path(utf8);
}

std::string with_extension(std::string path, const char* ext) {
  const std::size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ext;
}

void write_line(const std::string& utf8) { lang::list_to_screen(os::utf8_to_internal(utf8)); }

// mm name: compiles the menu source name (".mnu" added without an extension) into a menu file
// beside it with the extension ".xmn"; without a name "menxxx.mnu" of the home directory into
// "menxxx.xmn". Errors are listed; $exstat is 1 without errors, 4 with them.
Outcome stmt_mm(Interpreter&, Statement& st) {
  std::string name(lang::rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  std::string source;
  if (name.empty()) {
    source = shell::home_host_dir() + shell::station_file_name("menxxx", shell::config().station) + ".mnu";
  } else {
    source = menu_path(name, ".mnu");
  }
  const MenuCompileResult r = compile_menu(source, with_extension(source, ".xmn"));
  for (const std::string& m : r.messages) write_line(m);
  store_number("$exstat", r.error ? 4 : 1);
  if (r.error == kErrFileUnreadable || r.error == kErrCannotWrite) raise_error(r.error, name);
  return Outcome::next;
}

// %mnu name [, result]: runs the menu file name (".xmn" added without an extension; compiled
// first from its ".mnu" source when that is newer or the menu file is missing). The chosen
// item's value goes to result (default $vstpol, cut or padded to its 14 characters), $stav is
// 1 after a choice and 0 after Esc.
Outcome stmt_run_menu(Interpreter&, Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  std::size_t end = st.text.find(',', st.pos);
  if (end == std::string_view::npos) end = st.text.size();
  const std::string name(lang::trim_blanks(st.text.substr(st.pos, end - st.pos)));
  st.pos = end;
  std::string result;
  if (at_comma(st)) result = target_name(st);
  if (name.empty()) raise_error(kErrBadArguments);
  const std::string path = menu_path(name, ".xmn");
  const std::string source = with_extension(path, ".mnu");
  if (os::file_exists(source) && (!os::file_exists(path) || os::modification_time(source) > os::modification_time(path))) {
    const MenuCompileResult r = compile_menu(source, path);
    for (const std::string& m : r.messages) write_line(m);
    if (r.error) raise_error(r.error, name);
  }
  const screen::Window& w = screen::current_window();
  const screen::Screen& s = screen::screen();
  const MenuFileChoice c = run_menu_file(path, w.y / std::max(1, s.unit_h), w.x / std::max(1, s.unit_w));
  if (result.empty()) store_status_text(c.value);
  else lang::variables().store_string(result, c.value);
  store_number("$stav", c.chosen ? 1 : 0);
  store_number("$symtyp", c.key);
  return Outcome::next;
}

// .winmenu [current], the definition lines up to `$`: installs the program menu bar.
Outcome stmt_winmenu(Interpreter& in, Statement& st) {
  std::vector<std::string_view> lines;
  const std::size_t after = read_definition(in, lines);
  lang::skip_blanks(st.text, st.pos);
  const std::string current = st.pos < st.text.size() ? lang::eval_string(st.text, st.pos) : std::string();
  install_menu_bar(parse_menu_lines(lines), current);
  in.jump_to({after, 0});
  return Outcome::jump;
}

// .waitwinmenu name: enters the bar and waits for a choice; results as .pdmenw's.
Outcome stmt_waitwinmenu(Interpreter&, Statement& st) {
  const std::string name = target_name(st);
  if (!menu_bar_installed()) raise_error(kErrMenuNotDefined);
  store_pulldown(name, wait_menu_bar());
  return Outcome::next;
}

// .gwinmenu name: the number of the item chosen since the last look (0: none).
Outcome stmt_gwinmenu(Interpreter&, Statement& st) {
  store_number(target_name(st), take_menu_bar_choice());
  return Outcome::next;
}

// .ewinmenu value[, on]: enables (1, the default) or greys (0) the items with that value.
Outcome stmt_ewinmenu(Interpreter&, Statement& st) {
  const std::string value = lang::string_arg(st);
  const bool on = lang::comma(st) ? lang::number_arg(st) != 0 : true;
  store_number("$stav", enable_menu_bar_item(value, on) ? 1 : 0);
  return Outcome::next;
}

Outcome stmt_dwinmenu(Interpreter&, Statement&) {
  remove_menu_bar();
  return Outcome::next;
}

constexpr lang::StatementEntry kStatements[] = {
    {lang::Kw::winmenu, stmt_winmenu},
    {lang::Kw::waitwinmenu, stmt_waitwinmenu},
    {lang::Kw::dwinmenu, stmt_dwinmenu},
    {lang::Kw::ewinmenu, stmt_ewinmenu},
    {lang::Kw::gwinmenu, stmt_gwinmenu},
    {lang::Kw::shell_mm, stmt_mm},
    {lang::Kw::mnu, stmt_run_menu},
    {lang::Kw::menu, stmt_menu<ListPlace::menu>},
    {lang::Kw::opnmen, stmt_menu<ListPlace::kept>},
    {lang::Kw::wmenu, stmt_menu<ListPlace::in_window>},
    {lang::Kw::grdmen, stmt_menu<ListPlace::grid>},
    {lang::Kw::grdtxt, stmt_text_menu<false, true>},
    {lang::Kw::clsmen, stmt_clsmen},
    {lang::Kw::remmen, stmt_remmen},
    {lang::Kw::stpmen, stmt_stpmen},
    {lang::Kw::setmenw, stmt_setmenw},
    {lang::Kw::bigmen, stmt_text_menu<true>},
    {lang::Kw::setmen, stmt_setmen},
    {lang::Kw::txtmen, stmt_text_menu<false>},
    {lang::Kw::endmen, stmt_endmen},
    {lang::Kw::pdmenw, stmt_pdmenw},
    {lang::Kw::pdmenc, stmt_pdmenc},
    {lang::Kw::pdmen, stmt_pdmen},
    {lang::Kw::pdreset, stmt_pdreset},
    {lang::Kw::pdmenxy, stmt_pdmenxy},
};

constexpr lang::FunctionEntry kFunctions[] = {{"mdnu", fn_mdnu}};

}  // namespace

lang::Tables menu_statement_tables() { return {.statements = kStatements, .functions = kFunctions}; }

}  // namespace telun::ui
