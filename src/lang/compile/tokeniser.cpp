// tokeniser.cpp — the per-line work of the compiler, shared with the source-program reader.
#include "lang/compile/tokeniser.h"

#include <array>
#include <cstdio>

#include "lang/compile/keyword_ids.h"
#include "lang/compile/keywords.h"
#include "lang/compile/label_table.h"
#include "lang/compile/statement_text.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

// Turns source lines, handed in one at a time, into tokenised lines, labels and messages for a
// TokenSink. Each line first loses its comments, then goes to the open block's handler if there is
// one, or is treated as a statement: a label is taken off, the rest is classified, and the command
// may open a block. Open comment, block, subroutine and raw-row mode are remembered between lines,
// so lines must come in file order, with reset before a jump elsewhere and finish at the end. A
// label is reported before the line it belongs to is emitted, because its target is counted from
// the next emitted line.
std::string to_utf8(std::string_view internal) { return os::internal_to_utf8(internal); }

// Every byte from `0` upwards except `:` counts, so letters, `_` and accented bytes pass, and so
// do `;`, `<` and `=`. Blanks, `.`, `,` and `(` lie below `0` and end a name; `$` lies there too
// and is let in by hand.
bool is_label_char(unsigned char c) { return (c >= '0' && c != ':') || c == '$'; }

std::string number_text(const char* format, int n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, n);
  return buffer;
}

}  // namespace

// Maps each byte through a table built on the first call; bytes without a small form map to
// themselves, so the length never changes and positions in the result match those in the input.
std::string lower_internal(std::string_view text) {
  static const std::array<unsigned char, 256> lower = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<unsigned char>(b + 32);
    // The internal set keeps each capital 0x20 above its small letter (0xE0.. over 0xC0..).
    auto latin = [](char16_t u) { return u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7; };
    // Here the small letter is the lower byte, the reverse of ASCII. A byte moves down only when
    // both it and its partner 0x20 below are Latin letters, so a pair that includes a sign stays
    // as it is.
    for (int b = 0xE0; b <= 0xFF; ++b) {
      if (latin(os::internal_to_unicode(b)) && latin(os::internal_to_unicode(b - 0x20))) t[b] = b - 0x20;
    }
    return t;
  }();
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The payload bytes of a wide group may look like capitals, and changing one would give
    // another character. The loop's own step adds the last byte of the skip.
    if (os::wide_group_at(out, i)) i += os::kWideGroupSize - 1;
    else out[i] = static_cast<char>(lower[static_cast<unsigned char>(out[i])]);
  }
  return out;
}

// For ` .Start,5` the blank and the dot are passed, the name stops at the comma, taken becomes 7
// and the result is `start`. For `a+1` the result is empty, because `+` follows the name directly.
// On an empty result taken is left unchanged, so test the result before using it.
std::string literal_label(std::string_view args, std::size_t& taken) {
  std::size_t p = 0;
  while (p < args.size() && is_blank(args[p])) ++p;
  if (p < args.size() && args[p] == '.') ++p;
  const std::size_t start = p;
  while (p < args.size()) {
    if (os::wide_group_at(args, p)) {
      p += os::kWideGroupSize;
      continue;
    }
    const unsigned char c = args[p];
    // `;`, `<`, `=`, `>`, `|` and 0x7F lie above `0`, so is_label_char alone would let them into
    // the name.
    if (!is_label_char(c) || c == ';' || c == '<' || c == '=' || c == '>' || c == '|' || c == '(' ||
        c == ')' || c == '\'' || c == 0x7F)
      break;
    ++p;
  }
  if (p == start) return {};
  // A name directly followed by an expression character is computed, not literal.
  if (p < args.size() && !is_blank(args[p]) && args[p] != ';' && args[p] != ',' && args[p] != '(' &&
      args[p] != '|')
    return {};
  taken = p;
  return lower_internal(args.substr(start, p - start));
}

// The remembered line numbers and the module name are left alone: they are set anew when a comment
// or block opens and mean nothing before that.
void SourceTokeniser::reset() {
  block_ = Block::none;
  in_comment_ = false;
  in_subroutine_ = false;
  raw_rows_ = false;
}

// Removes `<*` ... `*>` comments (a `<` after a backslash opens none). False when nothing
// of the line is left because it lies wholly inside a comment.
bool SourceTokeniser::strip_comments(std::string& line, int line_number) {
  std::size_t from = 0;
  // A comment left open by an earlier line has to be closed before new ones are looked for; what
  // follows its `*>` is then scanned from the start like a fresh line.
  if (in_comment_) {
    const std::size_t end = os::find_outside_wide(line, "*>", 0);
    // The caller emits nothing at all for such a line, not even an empty one.
    if (end == std::string::npos) return false;
    line.erase(0, end + 2);
    in_comment_ = false;
  }
  while (true) {
    std::size_t open = os::find_outside_wide(line, "<*", from);
    while (open != std::string::npos && open > 0 && line[open - 1] == '\\')
      open = os::find_outside_wide(line, "<*", open + 1);
    if (open == std::string::npos) return true;
    // Searching from two past the opening keeps `<*>` from closing itself with the `*` it opened
    // with.
    const std::size_t close = os::find_outside_wide(line, "*>", open + 2);
    // The text before the opening mark is still a line of its own, even when it is empty, so the
    // result is true here; only the lines after it are swallowed.
    if (close == std::string::npos) {
      line.erase(open);
      in_comment_ = true;
      comment_line_ = line_number;
      return true;
    }
    line.erase(open, close + 2 - open);
    // What followed the comment now starts at `open`: `a<*x*>b<*y*>c` becomes `ab<*y*>c` and then
    // `abc`. Starting here also keeps a `<` before the comment and a `*` after it from being
    // joined into a new opening mark.
    from = open;
  }
}

// Comments go before the block is looked at, so they are removed inside data blocks, tables and
// menus as well.
void SourceTokeniser::process(std::string line, int line_number) {
  if (!strip_comments(line, line_number)) return;
  if (block_ != Block::none) {
    process_block_line(line, line_number);
  } else {
    process_statement(line, line_number);
  }
}

void SourceTokeniser::emit_command(const std::string& line, std::size_t args_start, std::uint8_t cls,
                                   std::uint8_t code, int line_number) {
  // substr throws when its start is past the end, hence the min. Blanks in front of the arguments
  // are kept; those at the end go unless the command's traits keep them.
  std::string_view args = std::string_view(line).substr(std::min(args_start, line.size()));
  if (!command_traits(cls, code).keeps_blanks) args = trim_right(args);
  sink_.emit(TokenisedLine::command(cls, code, std::string(args)), line_number);
}

// Guesses that a closing `%` was forgotten when a parameter line reads like a command. It only
// gives messages, at most once per block; the caller stores the line as text either way.
void SourceTokeniser::check_module_parameter(const std::string& line, int line_number) {
  if (module_warned_) return;
  const StatementClass sc = classify_statement(line);
  bool suspicious = false;
  // Commands that rarely stand in a module's parameters; the conditions and loop words may.
  switch (static_cast<KeywordClass>(sc.cls)) {
    case KeywordClass::settings: case KeywordClass::menus: case KeywordClass::windows:
    case KeywordClass::file_op: suspicious = true; break;
    case KeywordClass::macro_text: suspicious = !is_command(sc, Kw::hash_hash); break;
    case KeywordClass::control:
      suspicious = !is_command(sc, Kw::if_) && !is_command(sc, Kw::ifnot) && !is_command(sc, Kw::do_) &&
                   !is_command(sc, Kw::end_do) && !is_command(sc, Kw::break_) && !is_command(sc, Kw::continue_);
      break;
    default: break;
  }
  if (!suspicious) return;
  // finish reads this flag too, and then leaves out its own message about the missing `%`.
  module_warned_ = true;
  sink_.message("Pozor! Volání " + module_name_ + " na " + std::to_string(block_line_) +
                    ". řádku asi nekončí % pred " + std::to_string(line_number) + ". řádkem",
                false);
  sink_.message(to_utf8(line), false);
}

void SourceTokeniser::process_block_line(const std::string& line, int line_number) {
  switch (block_) {
    case Block::data: {
      const StatementClass sc = classify_statement(line);
      const std::string_view args = trim_blanks(std::string_view(line).substr(sc.args_start));
      const bool disable_data = is_command(sc, Kw::disable) && lower_internal(args) == "data";
      const bool close = is_command(sc, Kw::close);
      if (disable_data || close || begins_with_word(line, ".ddt")) {
        // The end of a data block is stored as the marker class with code 0, in place of the line
        // that ended it.
        sink_.emit(TokenisedLine::command(kDataBlockMarker, 0), line_number);
        block_ = Block::none;
        // A close command ends the block and is also carried out, so one source line gives two
        // tokenised lines with the same number.
        if (close) emit_command(line, sc.args_start, sc.cls, sc.code, line_number);
      } else {
        sink_.emit(TokenisedLine::text(line), line_number);
      }
      return;
    }
    case Block::table:
    case Block::print_list:
      // Emitted before the test, so the closing `.etb` or `.epl` is itself stored as text; the
      // menu's `$` line is handled likewise.
      sink_.emit(TokenisedLine::text(line), line_number);
      if (begins_with_word(line, block_ == Block::table ? ".etb" : ".epl")) block_ = Block::none;
      return;
    case Block::menu:
      sink_.emit(TokenisedLine::text(line), line_number);
      if (trim_left(line).starts_with('$')) block_ = Block::none;
      return;
    case Block::macro: {
      const StatementClass sc = classify_statement(line);
      if (is_command(sc, Kw::end_macro)) {
        block_ = Block::none;
        emit_command(line, sc.args_start, sc.cls, sc.code, line_number);
      } else if (trim_left(line).starts_with("##")) {
        const std::string_view body = trim_left(line);
        sink_.emit(TokenisedLine::command(class_of(Kw::hash_hash), code_of(Kw::hash_hash),
                                          std::string(trim_right(body.substr(2)))),
                   line_number);
      } else {
        // Macro body lines are classified only to find the end of the macro. Whatever command they
        // hold, they are stored as plain lines with their leading blanks.
        sink_.emit(TokenisedLine::command(0, kPlainLine, std::string(trim_right(line))), line_number);
      }
      return;
    }
    case Block::module: {
      const std::string_view body = trim_blanks(line);
      if (!body.starts_with('%')) {
        check_module_parameter(line, line_number);
        sink_.emit(TokenisedLine::text(line), line_number);
        return;
      }
      // The block must be closed before process_statement runs, because the text on the `%` line
      // may open the next block, and clearing the state afterwards would lose it. A lone `%` gives
      // just the percent line; anything longer is then processed whole, with its `%` still in
      // place.
      block_ = Block::none;
      sink_.emit(TokenisedLine::command(0, kPercentLine), line_number);
      if (body != "%") process_statement(line, line_number);
      return;
    }
    case Block::none:
      return;
  }
}

void SourceTokeniser::process_statement(const std::string& line, int line_number) {
  std::string_view rest = line;
  std::size_t pos = 0;
  while (pos < rest.size() && is_blank(rest[pos])) ++pos;
  if (raw_rows_) {
    const StatementClass sc = classify_statement(line);
    if (pos == line.size()) {
      sink_.emit(TokenisedLine::empty(), line_number);
      return;
    }
    // A plain line that starts with `.` is not taken as a row, since it may be a label.
    if (in_class(sc, KeywordClass::plain) && rest[pos] != '.') {
      sink_.emit(TokenisedLine::text(std::string(trim_right(rest.substr(pos)))), line_number);
      return;
    }
    // Any other line decides by its own traits whether raw rows go on, and is then handled as an
    // ordinary statement.
    raw_rows_ = command_traits(sc.cls, sc.code).raw_rows;
  }
  if (pos == rest.size()) {
    sink_.emit(TokenisedLine::empty(), line_number);
    return;
  }

  // A label: `.`, a name and `:`.
  std::string statement;
  if (rest[pos] == '.') {
    std::size_t p = pos + 1;
    while (p < rest.size() && (is_label_char(rest[p]) || os::wide_group_at(rest, p)))
      p += os::wide_group_at(rest, p) ? os::kWideGroupSize : 1;
    // At least one name character is needed, so `.:` is no label. Without the colon the line goes
    // on to be classified as a command.
    if (p > pos + 1 && p < rest.size() && rest[p] == ':') {
      const std::string name = lower_internal(rest.substr(pos + 1, p - pos - 1));
      std::size_t after = p + 1;
      while (after < rest.size() && is_blank(rest[after])) ++after;
      const std::uint8_t local = in_subroutine_ ? kLabelLocal : 0;
      if (after < rest.size() && rest[after] == '(') {
        if (in_subroutine_) {
          sink_.message("Tělo subroutiny uvnitř subroutiny na " + std::to_string(line_number) + ". řádku",
                        true);
        }
        in_subroutine_ = true;
        sink_.label(name, kLabelHeader, line_number, LabelTarget::next_line_args);
        sink_.label(name, kLabelBody, line_number + 1, LabelTarget::line_after_next);
        sink_.emit(TokenisedLine::command(kSubroutineMarker, kSubroutineHeaderCode,
                                          std::string(trim_right(rest.substr(after)))),
                   line_number);
        return;
      }
      if (after == rest.size()) {
        // The label's own line is stored as an empty line, so the entry skips it and points at the
        // line that follows.
        sink_.label(name, kLabelAlone | local, line_number + 1, LabelTarget::line_after_next);
        sink_.emit(TokenisedLine::empty(), line_number);
        return;
      }
      sink_.label(name, local, line_number, LabelTarget::next_line);
      statement = rest.substr(after);
    }
  }
  // A label followed by nothing has already returned, so an empty statement means that no label
  // was taken.
  const std::string& text = statement.empty() ? line : statement;
  const StatementClass sc = classify_statement(text);

  if (sc.dot_unknown) sink_.message("Neznámý příkaz na " + std::to_string(line_number) + ". řádku: " + to_utf8(text), false);
  if (is_command(sc, Kw::prefix_comment)) {
    sink_.emit(TokenisedLine::empty(), line_number);
    return;
  }
  if (is_command(sc, Kw::end_call)) {
    if (!in_subroutine_) {
      sink_.message(".end_call bez začátku subroutiny na " + number_text("%6d", line_number) + ". řádku", true);
    } else {
      // The end entry has no name; it marks where the subroutine stops, at the `.end_call` line
      // about to be emitted.
      sink_.label({}, kLabelEnd, line_number, LabelTarget::next_line);
      in_subroutine_ = false;
    }
    emit_command(text, sc.args_start, sc.cls, sc.code, line_number);
    return;
  }
  const std::string_view args = trim_blanks(std::string_view(text).substr(sc.args_start));
  const CommandTraits traits = command_traits(sc.cls, sc.code);
  const bool opens_data =
      traits.opens == Opens::data || (is_command(sc, Kw::enable) && lower_internal(args) == "data");
  if (opens_data) {
    // The class is replaced by the marker while the code of the opening command is kept.
    emit_command(text, sc.args_start, kDataBlockMarker, sc.code, line_number);
    block_ = Block::data;
    block_line_ = line_number;
    return;
  }
  emit_command(text, sc.args_start, sc.cls, sc.code, line_number);
  Block opened = Block::none;
  switch (traits.opens) {
    case Opens::module: opened = Block::module; break;
    case Opens::table: opened = Block::table; break;
    case Opens::print_list: opened = Block::print_list; break;
    case Opens::macro: opened = Block::macro; break;
    case Opens::menu: opened = Block::menu; break;
    // Raw rows are a mode and not a block: they have no closing line, so finish has nothing to
    // report for them.
    case Opens::raw_rows: raw_rows_ = true; break;
    case Opens::data: case Opens::nothing: break;
  }
  if (opened != Block::none) {
    block_ = opened;
    block_line_ = line_number;
    module_name_ = sc.keyword ? sc.keyword->text : std::string();
    module_warned_ = false;
  }
}

// An open comment is reported but does not by itself make the result false; an open block does,
// even when the module message is left out because a warning was already given.
bool SourceTokeniser::finish() {
  if (in_comment_) {
    sink_.message("Chyba " + std::to_string(comment_line_) + ". řádek: Nekončí komentář!", true);
    in_comment_ = false;
  }
  const std::string at = std::to_string(block_line_);
  const Block open = block_;
  block_ = Block::none;
  switch (open) {
    case Block::none: return true;
    case Block::data: sink_.message("Chybí .disable data za " + at + ". řádkem", true); break;
    case Block::table: sink_.message("Chybí .etb za " + at + ". řádkem", true); break;
    case Block::print_list: sink_.message("Chybí .epl za " + at + ". řádkem", true); break;
    case Block::macro: sink_.message("Chybí .end_macro za " + at + ". řádkem", true); break;
    case Block::module:
      if (!module_warned_)
        sink_.message("Chybí koncové % za posledním " + module_name_ + " na " + at + ". řádku", true);
      break;
    case Block::menu: sink_.message("Chybí koncový $ za posledním pdmenc/pdmenw na " + at + ". řádku", true); break;
  }
  return false;
}

}  // namespace telun::lang
