// text_commands.cpp — edits of string variables: .parse (take the first word) and the
// trimming and padding words .left-, .left+, .right-, .right+.
#include "lib/families.h"
#include "lib/text_commands.h"

#include <algorithm>

#include "lang/vm/builtin_args.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/statement_args.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {

namespace {


// A string variable named at pos: its folded name and its value (pos moves after the name).
std::string string_variable(Statement& st, std::string& value) {
  skip_blanks(st.text, st.pos);
  std::size_t at = st.pos;
  const std::string name = read_variable_name(st.text, st.pos);
  value = eval_string(st.text.substr(0, st.pos), at);
  return name;
}

bool more_arguments(Statement& st) {
  skip_blanks(st.text, st.pos);
  return st.pos < st.text.size() && st.text[st.pos] != ';';
}

std::size_t count_argument(Statement& st) {
  if (st.pos < st.text.size() && st.text[st.pos] == ',') ++st.pos;
  const std::int64_t n = integer_part(eval_number(st.text, st.pos));
  if (n < 0 || n > 65535) raise_error(kErrBadArguments, std::to_string(n));
  return static_cast<std::size_t>(n);
}

}  // namespace

namespace {

// The length of the character at i: a wide-character group or one byte.
std::size_t char_size(std::string_view text, std::size_t i) {
  return os::wide_group_at(text, i) ? os::kWideGroupSize : 1;
}

// Whether the character at i of line is one of the separators (wide ones compared whole).
bool separator_at(std::string_view line, std::size_t i, std::string_view separators) {
  const std::string_view c = line.substr(i, char_size(line, i));
  for (std::size_t s = 0; s < separators.size(); s += char_size(separators, s))
    if (separators.substr(s, char_size(separators, s)) == c) return true;
  return false;
}

}  // namespace

std::size_t parse_word(std::string_view line, std::string_view separators, std::string& word) {
  std::size_t start = 0;
  while (start < line.size() && separator_at(line, start, separators)) start += char_size(line, start);
  std::size_t end = start;
  while (end < line.size() && !separator_at(line, end, separators)) end += char_size(line, end);
  word.assign(line.substr(start, end - start));
  while (end < line.size() && separator_at(line, end, separators)) end += char_size(line, end);
  return end;
}

namespace {

// .parse WORD = LINE [, SEPARATORS]: the first word of the string variable LINE goes to WORD
// and LINE keeps the rest. Words are separated by runs of blanks (or of the given characters);
// $strlen gets the word's length, -1 when LINE held no word.
Outcome stmt_parse(Interpreter&, Statement& st) {
  skip_blanks(st.text, st.pos);
  const std::string word_var = read_variable_name(st.text, st.pos);
  skip_blanks(st.text, st.pos);
  if (st.pos >= st.text.size() || st.text[st.pos] != '=') raise_error(kErrBadArguments);
  ++st.pos;
  std::string line;
  const std::string line_var = string_variable(st, line);
  std::string separators = " \t";
  skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && st.text[st.pos] == ',') {
    ++st.pos;
    separators = eval_string(st.text, st.pos);
    if (separators.empty()) raise_error(kErrBadArguments);
  }
  std::string word;
  const std::size_t rest = parse_word(line, separators, word);
  variables().store_string(word_var, word);
  variables().store_string(line_var, std::string_view(line).substr(rest));
  set_system_int(sv_strlen, word.empty() ? -1 : static_cast<std::int64_t>(word.size()));
  return Outcome::next;
}

// .left- NAME [n] and .right- NAME [n]: n characters off that end (default: the blanks there).
Outcome cut(Statement& st, bool left) {
  std::string value;
  const std::string name = string_variable(st, value);
  if (more_arguments(st)) {
    const auto n = std::min<std::size_t>(count_argument(st), value.size());
    value = left ? value.substr(n) : value.substr(0, value.size() - n);
  } else if (left) {
    value.erase(0, std::min(value.find_first_not_of(" \t"), value.size()));
  } else {
    value.erase(value.find_last_not_of(" \t") + 1);
  }
  variables().store_string(name, value);
  return Outcome::next;
}

// .left+ NAME n and .right+ NAME n: blanks added at that end up to n characters.
Outcome pad(Statement& st, bool left) {
  std::string value;
  const std::string name = string_variable(st, value);
  if (!more_arguments(st)) raise_error(kErrBadArguments);
  const auto width = count_argument(st);
  if (value.size() < width) value.insert(left ? 0 : value.size(), width - value.size(), ' ');
  variables().store_string(name, value);
  return Outcome::next;
}

Outcome stmt_left_cut(Interpreter&, Statement& st) { return cut(st, true); }
Outcome stmt_right_cut(Interpreter&, Statement& st) { return cut(st, false); }
Outcome stmt_left_pad(Interpreter&, Statement& st) { return pad(st, true); }
Outcome stmt_right_pad(Interpreter&, Statement& st) { return pad(st, false); }

constexpr StatementEntry kStatements[] = {
    {Kw::parse, stmt_parse},
    {Kw::left_minus, stmt_left_cut},
    {Kw::left_plus, stmt_left_pad},
    {Kw::right_minus, stmt_right_cut},
    {Kw::right_plus, stmt_right_pad},
};

}  // namespace

Tables text_command_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
