// form_run.cpp — the record form's screen and its commands.
//
// The edit buffer is the table's record buffer, kept equal to the field variables
// (`table.field`) so that a hook sees and changes the record through them; `saved_` is the
// record as read or written last.
#include "data/views/form_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "data/condition_builder.h"
#include "data/view_conditions.h"
#include "data/table_statements.h"
#include "data/table_vars.h"
#include "data/views/form_commands.h"
#include "data/views/form_values.h"
#include "lang/value/letters.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "lang/vm/interactive.h"
#include "lang/vm/interpreter.h"
#include "platform/host.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "screen/windows.h"
#include "shell/run_error.h"
#include "ui/dialogs.h"
#include "ui/line_field.h"

namespace telun::data::views {
namespace {

// Runs a record form: it places the items, finds a first record, then repeats hook, drawing,
// editing and command until the form ends. Typed text goes through store_typed into the record
// buffer and the field variables and sets changed_; write_guarded later brings the edits to the
// file. Moves to another record call leave_record before seek, because seek replaces the buffer.
// FormRun is also the view that the condition builder works on, through navigate, field and
// refill.
constexpr int kPage = 10;               // records per "O stránku"
constexpr std::uint32_t kLeft = 331, kRight = 333, kInsert = 338;

std::string internal(std::string_view utf8) { return os::utf8_to_internal(utf8); }

// Message boxes: icon 2 (exclamation) with OK.
void tell(std::string_view caption, std::string_view text) {
  ui::message_box(internal(caption), internal(text), 2, 1, 1);
}

const FieldBinding* binding_of(const OpenTable& t, const std::string& field) {
  std::string name = t.name + ".";
  // Only the field name is folded here, the table name is used as it stands; the result points
  // into t.fields, or is null when no variable matches.
  for (const char c : field) name.push_back(static_cast<char>(lang::fold_base_lower(static_cast<unsigned char>(c))));
  for (const FieldBinding& b : t.fields)
    if (b.variable == name) return &b;
  return nullptr;
}

std::uint16_t reversed(std::uint16_t a) {
  // Swaps the two halves of the low byte and keeps the high byte: 0x1F07 becomes 0x1F70.
  return static_cast<std::uint16_t>((a & 0xFF00) | ((a & 0x0F) << 4) | ((a >> 4) & 0x0F));
}

// A colour option: values of 2 and more are three digits (hundreds × 64 + tens × 8 + units).
std::uint16_t colour_option(std::int32_t v, std::uint16_t base) {
  if (v < 2) return reversed(base);
  // The decimal digits are read as octal ones: 123 gives 1*64 + 2*8 + 3 = 83, which replaces the
  // low byte of the base attribute.
  const int c = (v / 100 % 10) * 64 + (v / 10 % 10) * 8 + v % 10;
  return static_cast<std::uint16_t>((base & 0xFF00) | (c & 0xFF));
}

struct Item {
  // Points into the form's definition, whose items must therefore stay in place while the form
  // runs.
  const FormItem* def = nullptr;
  Field field;
  ItemKind kind = ItemKind::text;
  int row = 0, label_col = 0, col = 0, width = 0;  // cells of the window, from 0
  bool editable = true;
  bool no_check = false;
  // One flag per picture place, true where the place is fixed, the opposite sense of
  // picture_editable.
  std::vector<bool> picture;
  std::string blank;   // the picture with its editable places empty
  std::uint16_t attribute = 0;
};

class FormRun : private BuilderView {
 public:
  FormRun(Form& form, OpenTable& t) : form_(form), t_(t), opt_(form.definition.options), conditions_(t) {}
  FormOutcome run();

 private:
  bool option(int slot) const { return opt_.given[static_cast<std::size_t>(slot)]; }
  bool may_add() const { return !option(fo::kNoNew) && !option(fo::kReadOnly) && t_.mode != OpenMode::read; }
  bool may_write() const { return !option(fo::kReadOnly) && t_.mode != OpenMode::read; }

  void place_items();
  bool satisfies(const std::uint8_t* record);
  bool seek(std::int64_t from, int direction);
  void take_record();
  void new_record(bool keep_values);
  bool leave_record();
  bool write_guarded();
  void remove_or_restore();
  void enter_condition();
  void undo();
  bool end_form();
  void run_hook(const Item& item);

  void draw();
  void draw_item(const Item& item);
  std::string mode_title() const;
  // Edits the current item; its leaving key (or the key read when no item can be edited).
  std::optional<std::uint32_t> edit_current();
  void move_item(int step);
  void command(FormCommand c);
  // The condition builder moves over every item of the form.
  unsigned navigate(int& field) override;
  BuilderField field(int index) override;
  void refill() override;

  Form& form_;
  OpenTable& t_;
  const OptionSlots& opt_;
  std::vector<Item> items_;
  ViewConditions conditions_;
  bool refilled_ = false;   // the builder's condition found a record
  // What undo goes back to; for a new record it is the starting buffer, not anything in the file.
  std::vector<std::uint8_t> saved_;
  std::string pending_;     // a refused typed text, edited again
  bool is_new_ = false, changed_ = false, done_ = false;
  // entered_item_ is the item whose hook was last due; -1 makes the current item count as newly
  // entered.
  int current_item_ = 0, entered_item_ = -1;
  std::string box_title_;   // the mode of a question being asked
  FormOutcome outcome_;
};

void FormRun::place_items() {
  const screen::Window& w = screen::current_window();
  const std::uint16_t base = w.attribute;
  for (const FormItem& d : form_.definition.items) {
    const FieldBinding* b = binding_of(t_, d.field);
    if (!b) raise_error(kErrNoSuchVariable, t_.name + "." + d.field);
    Item it;
    it.def = &d;
    it.field = b->descriptor;
    it.kind = item_kind(it.field);
    it.row = d.row - 1;
    it.label_col = d.column - 1;
    // Column 5 with the label "Cena" puts the label at cell 4 and the value at 4 + 4 + 1 = 9, one
    // blank apart; without a label the value takes the label's cell.
    it.col = it.label_col + (d.label.empty() ? 0 : static_cast<int>(d.label.size()) + 1);
    it.width = d.width > 0 ? d.width : display_width(it.field);
    // A picture sets the width over both the definition's number and the field's own width, so
    // that each cell has its picture place.
    if (!d.picture.empty()) it.width = static_cast<int>(d.picture.size());
    it.editable = it.kind != ItemKind::shown && !d.options.given[io::kReadOnly];
    it.no_check = d.options.given[io::kNoCheck] || option(fo::kNoCheck);
    for (const char c : d.picture) {
      it.picture.push_back(!picture_editable(c));
      it.blank += picture_editable(c) ? (d.options.given[io::kZeroFill] ? '0' : ' ') : c;
    }
    const bool coloured = d.options.given[io::kColor];
    it.attribute = colour_option(coloured ? d.options.value[io::kColor] : opt_.value[fo::kColor], base);
    items_.push_back(std::move(it));
  }
  // The form starts on the first editable item. With none, current_item_ stays 0 and edit_current
  // only reads keys.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].editable) {
      current_item_ = static_cast<int>(i);
      break;
    }
}

bool FormRun::satisfies(const std::uint8_t* record) { return conditions_.holds(record); }

// The first record from `from` in `direction` that the form shows; the buffer stays as it
// was when there is none.
bool FormRun::seek(std::int64_t from, int direction) {
  const std::uint32_t count = t_.file->count();
  // Each record tried is read into the table's own buffer, so its state is copied before the
  // search.
  const std::vector<std::uint8_t> record = t_.record, copy = t_.read_copy;
  const std::uint32_t current = t_.current;
  const bool had_copy = t_.have_copy;
  // A start outside 1 to count runs no step and counts as not found, so callers may pass here - 1
  // or here + 1 unchecked.
  for (std::int64_t n = from; n >= 1 && n <= count; n += direction) {
    read_record(t_, n, 0);
    if (t_.deleted && option(fo::kHideDeleted)) continue;
    if (!satisfies(t_.record.data())) continue;
    take_record();
    return true;
  }
  t_.record = record;
  t_.read_copy = copy;
  t_.have_copy = had_copy;
  t_.current = current;
  // The variables still hold the last record tried and must follow the restored buffer.
  fields_to_variables(t_);
  return false;
}

void FormRun::take_record() {
  saved_ = t_.record;
  is_new_ = changed_ = false;
  pending_.clear();
  // Makes the hook of the current item run again for the record now shown.
  entered_item_ = -1;
}

// A new record: cleared as _null clears it, or a copy of the current one (deleted mark off).
void FormRun::new_record(bool keep_values) {
  if (!keep_values) std::fill(t_.record.begin(), t_.record.end(), t_.file->kind() == TableKind::dbase ? ' ' : 0);
  fields_to_variables(t_);
  // The mark is cleared in its variable after the buffer has been copied out, then brought back
  // into the buffer, so a copy of a deleted record starts undeleted.
  lang::variables().store_logical(t_.deleted_variable, false);
  variables_to_fields(t_, t_.record);
  fields_to_variables(t_);
  saved_ = t_.record;
  is_new_ = true;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].editable) {
      current_item_ = static_cast<int>(i);
      break;
    }
  // A copy counts as changed at once and is offered for writing even if nothing is typed; an
  // untouched cleared record is dropped silently.
  changed_ = keep_values;
  pending_.clear();
  entered_item_ = -1;
}

// Before the form leaves the record: a changed one goes through the write guard (a new one
// is asked for first). False: stay on it.
bool FormRun::leave_record() {
  pending_.clear();
  if (!changed_) return true;
  // A changed existing record goes straight to the guard; a new one is asked about unless the
  // quiet option is given.
  if (is_new_ && !option(fo::kQuiet)) {
    const int answer = ui::ask_yes_no_escape(internal("ZÁPIS VĚTY"), internal("Zapsat větu?"));
    // Esc (below 0) stays on the record, No (0) drops the edits and lets the move go on.
    if (answer < 0) return false;
    if (answer == 0) {
      undo();
      return true;
    }
  }
  return write_guarded();
}

bool FormRun::write_guarded() {
  if (!may_write()) {
    platform::host().beep();
    return false;
  }
  // A refusal by either condition leaves the edits in the buffer and changed_ set, so the user can
  // correct them.
  if (conditions_.check_before_write(t_.record.data()) != WriteCheck::write) return false;
  // Kept because take_record clears is_new_ before the last test needs it.
  const bool was_new = is_new_;
  lang::set_system_int(lang::sv_exstat, 0);
  // Record number 0 stands for an append, any other rewrites the record in its place.
  const bool ok = write_record(t_, was_new ? 0 : static_cast<std::int64_t>(t_.current));
  set_status(t_, ok);
  if (!ok) {
    // Another station changed it: the record is shown as the file has it now.
    take_record();
    tell("Chyba", "Věta byla změněna jinou stanicí");
    return false;
  }
  ++outcome_.writes;
  take_record();
  if (was_new && option(fo::kClearAfter)) new_record(false);
  return true;
}

void FormRun::remove_or_restore() {
  if (!may_write() || option(fo::kNoDelete)) {
    platform::host().beep();
    return;
  }
  if (is_new_) {  // a new record not yet written is only dropped
    // Falls back to the last record that the form shows, or to a fresh cleared one when there is
    // none.
    if (!seek(t_.file->count(), -1)) new_record(false);
    return;
  }
  const bool restore = t_.deleted;
  box_title_ = restore ? "OBNOVA VĚTY" : "RUŠENÍ VĚTY";
  // Drawn again so that the title line names the question while it is open.
  draw();
  const bool yes = ui::ask_yes_no(internal(box_title_), internal(restore ? "Obnovit větu?" : "Zrušit větu?"));
  box_title_.clear();
  if (!yes) return;
  // Unsaved edits are dropped first, so that only the deleted mark changes in the file.
  t_.record = saved_;
  fields_to_variables(t_);
  lang::variables().store_logical(t_.deleted_variable, !restore);
  lang::set_system_int(lang::sv_exstat, 0);
  const bool ok = write_record(t_, static_cast<std::int64_t>(t_.current));
  set_status(t_, ok);
  take_record();
  if (!ok) {
    tell("Chyba", "Věta byla změněna jinou stanicí");
    return;
  }
  ++outcome_.writes;
  // With deleted records hidden, the one just deleted must give way: the next shown record is
  // tried, then the one before. A failed seek restores t_.current, so the second search still
  // starts from the deleted record.
  if (t_.deleted && option(fo::kHideDeleted) && !seek(t_.current + 1, 1) && !seek(t_.current - 1, -1)) {
    if (may_add()) new_record(false);
  }
}

// "Podmínka": the condition builder over the form's items; the form then shows only the
// records that satisfy the condition. One that no record satisfies is not kept.
void FormRun::enter_condition() {
  // Pending edits are settled first, because refill may move to another record.
  if (!leave_record()) return;
  // The old text is enough to go back, since set_user compiles it again.
  const std::string before = conditions_.user().text();
  box_title_ = "PODMÍNKA";
  // Stays true if the builder ends without calling refill, so that case is not taken for a
  // condition with no records.
  refilled_ = true;
  try {
    build_condition(*this, conditions_);
  } catch (const RunError&) {
    conditions_.set_user(before);
    box_title_.clear();
    tell("PODMÍNKA", "Chybná podmínka");
    return;
  }
  box_title_.clear();
  if (!refilled_) {
    tell("PODMÍNKA", "Žádná věta podmínce nevyhovuje!");
    conditions_.set_user(before);
    return;
  }
  // Only a condition that is kept reaches the form, and the next run of the same form starts with
  // it.
  form_.user_text = conditions_.user().text();
}

unsigned FormRun::navigate(int& field) {
  const int n = static_cast<int>(items_.size());
  if (n == 0) return 0;
  field = std::clamp(field, 0, n - 1);
  for (;;) {
    draw();
    const Item& item = items_[static_cast<std::size_t>(field)];
    screen::cmd_xy(item.row, item.col);
    const auto key = lang::read_key();
    // Closed input gives 0, the same answer as for a form without items.
    if (!key) return 0;
    switch (command_of_key(*key)) {
      case FormCommand::next_item: field = (field + 1) % n; continue;
      // Adding n - 1 steps back without a negative remainder: from item 0 of 5 this gives 4.
      case FormCommand::previous_item: field = (field + n - 1) % n; continue;
      default: return *key;
    }
  }
}

BuilderField FormRun::field(int index) {
  const Item& item = items_[static_cast<std::size_t>(index)];
  BuilderField f;
  f.name = item.field.name;
  f.type = item.field.type;
  f.subtype = item.field.subtype;
  f.row = item.row;
  f.column = item.col;
  f.width = item.width;
  return f;
}

// Without a user condition the form keeps its record; otherwise the search starts from record 1. A
// failed search leaves the buffer alone, and enter_condition reads the flag afterwards.
void FormRun::refill() { refilled_ = conditions_.user().empty() || seek(1, 1); }

void FormRun::undo() {
  // is_new_ is left as it is, so undoing a new record returns it to its starting values without
  // leaving it.
  t_.record = saved_;
  fields_to_variables(t_);
  changed_ = false;
  pending_.clear();
}

// Konec: a changed new record is offered for writing, a changed record asks whether to go
// on editing (No ends without writing). False: the form goes on.
bool FormRun::end_form() {
  if (!changed_) return true;
  if (is_new_) {
    const int answer = ui::ask_yes_no_escape(internal("ZÁPIS VĚTY"), internal("Zapsat větu?"));
    if (answer < 0) return false;
    // No ends the form at once, and the new record is never written.
    if (answer == 0) return true;
    return write_guarded();
  }
  // Yes and Esc both go on editing; only No (0) gives up the edits and ends.
  if (ui::ask_yes_no_escape(internal("REŽIM OPRAVY VĚTY!"), internal("Pokračovat v opravách?")) != 0) return false;
  undo();
  return true;
}

// The item's subroutine, run with the form's place in the table saved around it; what it
// leaves in the field variables is the edit buffer afterwards.
void FormRun::run_hook(const Item& item) {
  const OptionSlots& o = item.def->options;
  const std::string statement = o.hook_call ? ".call " + o.hook + "()" : ".gosub " + o.hook;
  // The hook may read other records of the same table, so the buffer, the read copy and the
  // position are kept here and put back afterwards.
  const std::vector<std::uint8_t> record = t_.record, copy = t_.read_copy;
  const std::uint32_t current = t_.current;
  const bool had_copy = t_.have_copy, deleted = t_.deleted;
  const std::string table = t_.name;
  lang::interpreter().run_statement_nested(statement);
  OpenTable& t = table_of(table);  // error 410 when the hook closed it
  // A hook that closes the table and opens it again can leave another object under the same name;
  // t_ would not refer to it, so the form ends with an error.
  if (&t != &t_) raise_error(kErrNotOpened, table);
  t_.current = current;
  t_.read_copy = copy;
  t_.have_copy = had_copy;
  t_.deleted = deleted;
  // The variables are stored into a copy, so a value that does not fit costs only the hook's
  // changes and the record stays as it was before the hook.
  std::vector<std::uint8_t> after = record;
  try {
    variables_to_fields(t_, after);
  } catch (const RunError& e) {
    after = record;
    tell("Chyba", "Hodnota se do položky nevejde");
  }
  t_.record = after;
  fields_to_variables(t_);
  // A hook that alters a field makes the record changed just as typing does.
  if (after != record) changed_ = true;
}

std::string FormRun::mode_title() const {
  if (!box_title_.empty()) return box_title_;
  return is_new_ ? "ZÁPIS VĚTY" : "REŽIM OPRAVY VĚTY!";
}

void FormRun::draw_item(const Item& item) {
  // A refused text is shown in place of the stored value, but only at the item being edited.
  std::string text = item.editable && &item == &items_[static_cast<std::size_t>(current_item_)] && !pending_.empty()
                         ? pending_
                         : item_text(item.field, t_.record.data(), t_.length());
  if (text.empty()) text = item.blank;
  // Pads a short value so that it covers what was drawn before, and cuts a long one to the item's
  // cells.
  text.resize(static_cast<std::size_t>(item.width), ' ');
  screen::Window& w = screen::current_window();
  // The window's attribute is lent to the item for its value only; the label is drawn in the
  // window's own.
  const std::uint16_t attribute = w.attribute;
  if (!item.def->label.empty()) screen::cmd_xyz(item.row, item.label_col, item.def->label);
  w.attribute = item.attribute;
  screen::cmd_xyz(item.row, item.col, text);
  w.attribute = attribute;
}

void FormRun::draw() {
  screen::Window& w = screen::current_window();
  // The divisor is kept at 1 or more, so a window without a line height cannot divide by zero.
  const int rows = w.inner.height() / std::max(1, w.line_height);
  const int cols = w.inner.width() / std::max(1, w.advance);
  screen::cmd_cls();
  screen::cmd_xyz(0, 0, form_.title);
  std::string status = internal(mode_title());
  if (!is_new_ && t_.deleted) status += internal("  ZRUŠENÁ VĚTA");
  const std::string count = std::to_string(t_.file->count());
  status += "  " + (is_new_ ? internal("nová věta") : std::to_string(t_.current)) + "/" + count;
  // Right-aligned with one cell free: 80 columns and a status of 30 characters start at 80 - 30 -
  // 1 = 49. A longer status starts at 0.
  screen::cmd_xyz(0, std::max(0, cols - static_cast<int>(status.size()) - 1), status);
  for (const Item& item : items_) draw_item(item);
  // With fewer than three rows the line at rows - 2 would fall on the title or above the window.
  if (!option(fo::kNoButtons) && rows >= 3) {
    screen::cmd_xyz(rows - 2, 0, internal(form_key_line()).substr(0, static_cast<std::size_t>(cols)));
  }
}

std::optional<std::uint32_t> FormRun::edit_current() {
  // Nothing can be edited here, but keys are still read so that commands such as moving and ending
  // work.
  if (items_.empty() || !items_[static_cast<std::size_t>(current_item_)].editable) {
    const auto key = lang::read_key();
    if (!key) return std::nullopt;
    return *key;
  }
  const Item& item = items_[static_cast<std::size_t>(current_item_)];
  std::string before = item_text(item.field, t_.record.data(), t_.length());
  // After a refusal the editor opens with the refused text, so the user corrects it instead of
  // typing it again.
  std::string buffer = pending_.empty() ? before : pending_;
  if (buffer.empty()) buffer = item.blank;
  // A text edits its whole field, scrolling inside the item's width: nothing is cut.
  const int length = item.kind == ItemKind::text && item.picture.empty() ? item.field.size : item.width;
  buffer.resize(static_cast<std::size_t>(length), ' ');
  ui::FieldOptions options;
  options.picture = item.picture;
  options.auto_skip = option(fo::kAutoSkip);
  if (!item.no_check) {
    // Copied and captured by value, because the check is called after this block has ended.
    const Field field = item.field;
    options.services.accept = [field](const std::u32string& content) {
      std::string bytes;
      for (const char32_t c : content) bytes.push_back(static_cast<char>(c & 0xFF));
      // Null accepts the content, an empty message refuses it silently, and any other message is
      // shown.
      const char* refused = check_typed_key(field, bytes);
      if (!refused) return true;
      if (*refused) tell("Chyba", refused);
      return false;
    };
  }
  if (item.kind != ItemKind::text && item.picture.empty()) {
    // The first character typed into a value that is not text: over blanks it starts the
    // value afresh, over the value it overwrites (a picture field always overwrites).
    options.key_filter = [first = true](unsigned key, ui::FieldEditor& ed) mutable {
      // Acts on the first character key only and then returns false, so the key itself is still
      // left to the editor.
      if (!first || key < 32 || key > 255) return false;
      first = false;
      const std::u32string& text = ed.text();
      // A place past the end of the text counts as blank, which lets the test look one cell beyond
      // the cursor.
      const auto blank = [&text](int p) { return p >= static_cast<int>(text.size()) || text[p] == U' '; };
      if (blank(ed.cursor()) && blank(ed.cursor() + 1)) ed.replace(U"");
      else if (ed.insert_mode()) ed.key(kInsert);
      return false;
    };
  }
  const ui::FieldResult r =
      ui::edit_field(item.row, item.col, buffer, length, -1, -1, item.attribute, std::min(length, item.width), options);
  // Tested before the Esc case because both give a negative length.
  if (r.length < 0 && lang::input_closed()) return std::nullopt;
  if (r.length < 0) {  // Esc: the item as it was
    pending_.clear();
    return r.last_key;
  }
  std::string typed = buffer.substr(0, static_cast<std::size_t>(r.length));
  // A picture left untouched counts as empty: with "99/99" the blank form is "  /  ", and typed
  // text equal to its beginning is cleared.
  if (!item.blank.empty() && typed == item.blank.substr(0, typed.size())) typed.clear();
  // An item left with its old value does not set changed_, so walking through the items causes no
  // write.
  if (typed == before) {
    pending_.clear();
    return r.last_key;
  }
  // Stored into a copy first, so a refused value leaves the record buffer whole.
  std::vector<std::uint8_t> record = t_.record;
  if (const char* refused = store_typed(item.field, typed, record.data(), t_.length())) {
    tell("Chyba", refused);
    // An empty pending_ means there is no refused text, so a refused empty entry is kept as one
    // blank.
    pending_ = typed.empty() ? std::string(" ") : typed;
    return 0;  // the same item again
  }
  pending_.clear();
  t_.record = record;
  fields_to_variables(t_);
  changed_ = true;
  return r.last_key;
}

void FormRun::move_item(int step) {
  const int n = static_cast<int>(items_.size());
  for (int i = 1; i <= n; ++i) {
    // The double remainder wraps both ways: from item 0 of 5 with step -1, -1 % 5 + 5 gives 4. At
    // i = n the search is back at the start, so a sole editable item stays current.
    const int next = ((current_item_ + step * i) % n + n) % n;
    if (items_[static_cast<std::size_t>(next)].editable) {
      current_item_ = next;
      return;
    }
  }
}

void FormRun::command(FormCommand c) {
  const std::uint32_t count = t_.file->count();
  // A new record stands one past the last: with 20 records here is 21, so going back starts at 20.
  const std::int64_t here = is_new_ ? static_cast<std::int64_t>(count) + 1 : t_.current;
  auto go = [&](std::int64_t from, int direction) {
    if (!leave_record()) return;
    // The search runs only once the current record is settled, and a failed one leaves that record
    // on the screen.
    if (!seek(from, direction)) platform::host().beep();
  };
  switch (c) {
    case FormCommand::first: go(1, 1); break;
    // From record 25 this starts at 15 and searches forward; from record 5 it starts at 1.
    case FormCommand::page_back: go(std::max<std::int64_t>(1, here - kPage), 1); break;
    case FormCommand::back: go(here - 1, -1); break;
    case FormCommand::forward: go(here + 1, 1); break;
    // The target is held to the last record and searched backwards: with 25 records, record 20
    // leads to 25.
    case FormCommand::page_forward: go(std::min<std::int64_t>(count, here + kPage), -1); break;
    case FormCommand::last: go(count, -1); break;
    case FormCommand::write:
      // A new record can be written even when nothing was typed into it; an unchanged existing one
      // is left alone.
      if (changed_ || is_new_) {
        if (is_new_ && !option(fo::kQuiet)) {
          const int answer = ui::ask_yes_no_escape(internal("ZÁPIS VĚTY"), internal("Zapsat větu?"));
          if (answer == 0) undo();
          // Both No and Esc stop here, but only No has given up the edits.
          if (answer != 1) break;
        }
        write_guarded();
      }
      break;
    case FormCommand::add:
    case FormCommand::append:
      if (!may_add()) {
        platform::host().beep();
        break;
      }
      if (!leave_record()) break;
      // Append starts from a copy of the current record when there is one; add always starts from
      // a cleared record.
      new_record(c == FormCommand::append && !t_.record.empty() && t_.current > 0);
      break;
    case FormCommand::remove: remove_or_restore(); break;
    case FormCommand::condition: enter_condition(); break;
    case FormCommand::undo: undo(); break;
    case FormCommand::next_item: move_item(1); break;
    case FormCommand::previous_item: move_item(-1); break;
    case FormCommand::end: done_ = end_form(); break;
    case FormCommand::none: break;
  }
}

FormOutcome FormRun::run() {
  place_items();
  // Both conditions must be in place before the first seek, which tests every record against them.
  conditions_.set_global(form_.global_text);
  conditions_.set_user(form_.user_text);
  const std::uint32_t count = t_.file->count();
  bool found = false;
  if (!option(fo::kAppendStart)) {
    if (option(fo::kAtEnd)) found = seek(count, -1);
    else found = seek(option(fo::kStart) ? std::max(1, opt_.value[fo::kStart]) : 1, 1);
  }
  if (!found) {
    // Silent only when the form was asked to start with a new record and may add one.
    if (!option(fo::kAppendStart) || !may_add()) tell("Formulář", "Nejsou žádné věty!");
    // With nothing to show and no right to add, the form ends as if Esc had been pressed.
    if (!may_add()) {
      outcome_.last_key = 27;
      return outcome_;
    }
    new_record(false);
  }
  const bool buttons = !option(fo::kNoButtons) && platform::host().show_tool_buttons(form_tool_buttons());
  // Removes the buttons on every way out, also when a hook or a command raises an error.
  struct ButtonsOff {
    bool on;
    ~ButtonsOff() {
      if (on) platform::host().show_tool_buttons({});
    }
  } buttons_off{buttons};
  while (!done_) {
    if (lang::input_closed()) {  // the window closed: the form ends as it stands, writing nothing
      outcome_.last_key = 27;
      break;
    }
    // The hook runs once per entry into an item and before drawing, so its changes show at once. A
    // refused text keeps the same item entered and does not run it again.
    if (!items_.empty() && entered_item_ != current_item_) {
      entered_item_ = current_item_;
      const Item& item = items_[static_cast<std::size_t>(current_item_)];
      if (!item.def->options.hook.empty()) run_hook(item);
    }
    draw();
    const std::optional<std::uint32_t> key = edit_current();
    if (!key || *key == 0) continue;  // closed (seen above), or the same item again
    outcome_.last_key = *key;
    FormCommand c = command_of_key(*key);
    // Left and Right have no row in the command table, so here they move between items once the
    // editor returns them.
    if (*key == kLeft) c = FormCommand::previous_item;
    if (*key == kRight) c = FormCommand::next_item;
    command(c);
  }
  return outcome_;
}

}  // namespace

// Makes the same field lookup as place_items but needs no window, so a wrong field name can be
// reported before the form is run.
void check_form_items(const Form& form) {
  const OpenTable& t = table_of(form.table);
  for (const FormItem& d : form.definition.items)
    if (!binding_of(t, d.field)) raise_error(kErrNoSuchVariable, t.name + "." + d.field);
}

FormOutcome run_form(Form& form) {
  OpenTable& t = table_of(form.table);
  // Refused before FormRun is built, since the form has to read records to show them.
  if (!t.can_read()) raise_error(kErrWriteOnly, t.name);
  FormRun run(form, t);
  return run.run();
}

}  // namespace telun::data::views
