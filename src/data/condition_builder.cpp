// condition_builder.cpp — composing a condition text from the view's fields and the menus.
#include "data/condition_builder.h"

#include <optional>

#include "input/key_codes.h"
#include "lang/vm/interactive.h"
#include "platform/host.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "ui/choice_list.h"
#include "ui/dialogs.h"
#include "ui/line_field.h"

namespace telun::data {
namespace {

// Turns a dialogue with the user into a condition text and installs it in the view's conditions.
// build_condition loops: the view reports a key and a field, ask_simple_condition collects value,
// match and comparison, and ConditionText joins the rendered piece to the text so far. Menu
// answers are 1-based and cast straight to the enums, so the entries and the enumerators must keep
// the same order. The view's conditions change only after the loop; until then the text lives in
// ConditionText and is shown above the prompt row.
constexpr int kLongTextWidth = 40;

const char* operator_of(Comparison c) {
  switch (c) {
    case Comparison::not_equal: return "!=";
    case Comparison::less: return "<<";
    case Comparison::greater: return ">>";
    case Comparison::less_equal: return "<=";
    case Comparison::greater_equal: return ">=";
    // Negated lists and intervals share this operator; only the separator tells them apart, as in
    // -==1,5 against -==1/5.
    case Comparison::none_of: case Comparison::not_interval: return "-==";
    default: return "==";
  }
}

const char* flags_of(TextMatch m) {
  switch (m) {
    case TextMatch::substring_folded: return "-";
    case TextMatch::substring_exact: return "+-";
    case TextMatch::equal_exact: return "+";
    case TextMatch::equal_folded: break;
  }
  return "";
}

bool interval(Comparison c) { return c == Comparison::interval || c == Comparison::not_interval; }
bool list(Comparison c) { return c == Comparison::one_of || c == Comparison::none_of; }

// ---- the screen: the condition text above the status line, the prompt on it ----

void write_row(int from_bottom, const std::string& internal) {
  // Field cells are given in the current window, so the selection is put back after writing to
  // window 0.
  const int previous = screen::current_window_number();
  if (!screen::select_window(0)) return;
  const screen::Screen& s = screen::screen();
  const int row = s.rows - 1 - from_bottom;
  if (row >= 0 && s.columns > 0) {
    const auto width = static_cast<std::size_t>(s.columns);
    // A text wider than the row keeps its tail, so the newest condition stays visible: 100
    // characters on 80 columns lose the first 20. Padding a shorter one wipes what stood there
    // before.
    std::string line = internal.size() > width ? internal.substr(internal.size() - width) : internal;
    line.resize(width, ' ');
    screen::write_text(row, 0, reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                       screen::window(0).attribute, 0, screen::kModeKeepPosition);
  }
  screen::select_window(previous);
}

void prompt(const char* utf8) { write_row(0, os::utf8_to_internal(utf8)); }

// A menu of the builder: 1-based entry, 0 after Esc.
int menu(const char* title, const char* const* entries, int count) {
  std::vector<std::string> texts{os::utf8_to_internal(title), os::utf8_to_internal("ESC nic")};
  for (int i = 0; i < count; ++i) texts.push_back(os::utf8_to_internal(entries[i]));
  ui::ChoiceHeader header;
  return ui::choose_from_strings(header, ui::pack_texts(texts)).chosen;
}

// A value typed over the field (first_key: the key that started it, 0 none); nullopt after Esc.
std::optional<std::string> typed_value(const BuilderField& f, unsigned first_key) {
  const int width = f.width > 0 ? f.width : kLongTextWidth;
  std::string buffer(static_cast<std::size_t>(width), ' ');
  const ui::FieldResult r = ui::edit_field(f.row, f.column, buffer, width, first_key ? static_cast<int>(first_key) : 0,
                                           -2, -1, width);
  // A negative length means the user gave up; zero is a valid, empty value.
  if (r.length < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(r.length));
  while (!buffer.empty() && buffer.back() == ' ') buffer.pop_back();
  return buffer;
}

std::optional<std::string> chosen_value(const BuilderField& f) {
  ui::ChoiceHeader header;
  header.search = true;
  const ui::ChoiceResult r = ui::choose_from_list(header, static_cast<int>(f.choices.size()),
                                                  [&](int i) { return f.choices[static_cast<std::size_t>(i)]; });
  if (r.chosen == 0) return std::nullopt;
  return std::to_string(r.chosen - 1);  // a value list field holds the item's index
}

std::optional<std::string> value_of(const BuilderField& f, unsigned first_key) {
  // A type 9 field without a value list falls back to typing. With a list, the key that started
  // the entry is not passed on.
  if (f.type == 9 && !f.choices.empty()) return chosen_value(f);
  return typed_value(f, first_key);
}

// The upper bound keeps key codes of 256 and above from starting a value.
bool printable(unsigned key) { return key >= 32 && key < 256 && key != 127; }

// Steps 3 and 4 for one field: nullopt when the user gave up with Esc.
std::optional<SimpleCondition> ask_simple_condition(const BuilderField& f, unsigned first_key) {
  SimpleCondition c;
  c.table = f.table.substr(0, 8);
  c.field = f.name;
  c.quoted = quoted_field(f.type, f.subtype);
  prompt("Zadej hodnotu pro porovnaní nebo ESC-nic");
  auto first = value_of(f, first_key);
  if (!first) return std::nullopt;
  if (c.quoted) {
    const int m = menu("Zvol kritérium shody", kMatchEntries, 4);
    if (m == 0) return std::nullopt;
    // Menu entry 2 becomes 1, which is substring_exact.
    c.match = static_cast<TextMatch>(m - 1);
  }
  prompt("Zvol požadovaný druh porovnání");
  const int k = menu("Zvol kritérium", kComparisonEntries, 10);
  if (k == 0) return std::nullopt;
  c.comparison = static_cast<Comparison>(k - 1);
  c.values.push_back(*first);
  // A list keeps asking until Esc, while an interval stops at its second value. Esc here ends only
  // the collecting; the values already given are kept.
  while (list(c.comparison) || (interval(c.comparison) && c.values.size() < 2)) {
    prompt("Zadej další hodnotu pro porovnaní nebo ESC-konec seznamu");
    auto more = value_of(f, 0);
    if (!more) break;
    c.values.push_back(*more);
  }
  // Esc at the second bound leaves an interval of one point, so a lone 5 is written as ==5/5.
  if (interval(c.comparison) && c.values.size() < 2) c.values.push_back(c.values.front());
  return c;
}

}  // namespace

bool quoted_field(int type, int subtype) { return (type == 2 && subtype == 0) || type == 11 || type == 21; }

// For table T, field A, one_of, substring_exact and the values x and y, the result is
// T.A=="+-x","+-y"; the flags are repeated inside each quoted value.
std::string simple_condition_text(const SimpleCondition& c) {
  std::string out;
  if (!c.table.empty()) out += c.table + ".";
  out += c.field;
  out += operator_of(c.comparison);
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    if (i > 0) out += interval(c.comparison) ? "/" : ",";
    if (c.quoted) out += std::string("\"") + flags_of(c.match) + c.values[i] + "\"";
    else out += c.values[i];
  }
  return out;
}

// An earlier text leaves ends_ empty, so remove_last cannot take it apart; it only removes
// conditions appended to this object.
ConditionText::ConditionText(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == ';')) text.remove_suffix(1);
  text_ = std::string(text);
}

bool ConditionText::append(const SimpleCondition& condition) {
  // Works on a copy, so a refusal for length leaves text_ and ends_ as they were.
  std::string next = text_;
  if (!next.empty()) next += or_next_ ? " || " : " ";
  next += simple_condition_text(condition);
  if (next.size() > kMaxConditionText) return false;
  // Records the length before the joiner, so removal drops the joiner too: appending B==2 to A==1
  // by "or" stores 4, and cutting back to 4 leaves A==1.
  ends_.push_back(text_.size());
  text_ = std::move(next);
  // An "or" holds for one append; the next joins by "and" unless join_or is called again.
  or_next_ = false;
  return true;
}

bool ConditionText::remove_last() {
  if (ends_.empty()) return false;
  text_.resize(ends_.back());
  ends_.pop_back();
  return true;
}

unsigned build_condition(BuilderView& view, ViewConditions& conditions) {
  ConditionText text(conditions.user().text());
  unsigned ended = input::kEscape;
  int field = 0;
  for (bool done = false; !done;) {
    write_row(1, text.text());
    prompt(text.empty() ? "Vyber údaj pro podmínku a zadej požadovanou hodnotu"
                        : "Vyber údaj a stiskni Insert nebo BS zruš podmínku nebo ESC hledej");
    const unsigned key = view.navigate(field);
    if (key == input::kEscape || key == 0) break;
    if (key == input::kBackspace) {
      text.remove_last();
      continue;
    }
    if (key != input::kIns && !printable(key)) continue;
    const auto simple = ask_simple_condition(view.field(field), key == input::kIns ? 0 : key);
    if (!simple) continue;
    // A refused condition is dropped, yet the relation menu still follows, with the earlier text
    // unchanged.
    if (!text.append(*simple)) {
      platform::host().beep();
      ui::message_box("", os::utf8_to_internal("Příliš dlouhá podmínka!!"), 2, 1, 1);
    }
    write_row(1, text.text());
    prompt("Zvol požadovaný druh vztahu");
    // Entry 1 ends the loop with Enter. Esc in this menu also ends it, but leaves the result at
    // its initial Esc.
    switch (menu("Zvol vztah k předchozím podmínkám", kRelationEntries, 3)) {
      case 2: text.join_or(false); break;
      case 3: text.join_or(true); break;
      case 1: ended = input::kEnter; done = true; break;
      default: done = true; break;
    }
  }
  write_row(1, "");
  write_row(0, "");
  // Reached after Esc as well, so whatever text stands is installed, even an empty one. An error
  // raised here skips the refill, but the two rows are already blank.
  conditions.set_user(text.text());
  view.refill();
  return ended;
}

}  // namespace telun::data
