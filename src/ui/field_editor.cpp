// field_editor.cpp — the commands of the line input field over its content.
#include "ui/field_editor.h"

#include <algorithm>

#include "ui/field_keys.h"

namespace telun::ui {
namespace {

// The field is a text of constant length padded with blanks, and each edit keeps that length.
// key() turns a queued code into a command or a character, changes the text, cursor or selection,
// and returns a step telling the caller whether to stay, leave or give up. Characters typed or
// pasted go through type_char(), where the accept service can refuse them. With a picture, fixed
// places are skipped by the cursor keys and the text does not shift.
constexpr char32_t kBlank = U' ';

// The character or key a queued code stands for: Alt + keypad digits carry the character
// in the low byte, keypad keys a flag above the key.
unsigned plain_key(unsigned key) {
  // 0xE1000041 gives 0x41, the letter A, while 0xE000000D gives 13, the plain key.
  if ((key & 0xFF000000u) == 0xE1000000u) return key & 0xFFu;
  if ((key & 0xFF000000u) == 0xE0000000u) return key & 0x00FFFFFFu;
  return key;
}

bool printable(unsigned key) { return (key >= 32 && key < 127) || (key >= 128 && key < 256); }

}  // namespace

// The text is moved into text_ first, since the rest works on its size. The fixed flags are
// stretched to that size so every position has one. Insert mode goes off with a picture, because
// shifting would push characters across fixed places. The cursor starts on the first place that
// can be edited.
FieldEditor::FieldEditor(std::u32string text, FieldSetup setup, FieldServices services)
    : text_(std::move(text)), setup_(std::move(setup)), services_(std::move(services)) {
  if (has_picture()) {
    setup_.fixed.resize(text_.size(), false);
    insert_ = false;
    if (content_length() == 0)
      for (int p = 0; p < length(); ++p)
        if (!setup_.fixed[p]) text_[p] = setup_.zero_fill ? U'0' : kBlank;
  }
  cursor_ = editable_at_or_after(0);
  clear_selection();
}

// Trailing blanks count as unused room, inner and leading ones as content: a blank, A, B and two
// blanks give 3.
int FieldEditor::content_length() const {
  int n = length();
  while (n > 0 && text_[n - 1] == kBlank) --n;
  return n;
}

bool FieldEditor::selected(int p) const { return p >= selection_start() && p < selection_end(); }

// With no editable place left the result is length(), a valid cursor position just past the text,
// whereas prev_editable() answers -1.
int FieldEditor::next_editable(int p) const {
  for (int q = p + 1; q < length(); ++q)
    if (!fixed(q)) return q;
  return length();
}

int FieldEditor::prev_editable(int p) const {
  for (int q = p - 1; q >= 0; --q)
    if (!fixed(q)) return q;
  return -1;
}

int FieldEditor::editable_at_or_after(int p) const {
  p = std::clamp(p, 0, length());
  return p < length() && fixed(p) ? next_editable(p) : p;
}

void FieldEditor::set_cursor(int position) {
  cursor_ = editable_at_or_after(position);
  clear_selection();
  keep_visible();
}

// While marking is on, sel_a_ stays as the anchor and sel_b_ follows the cursor; otherwise both
// collapse onto it and the selection is dropped. Fixed places are not skipped here, so callers
// pass a position already adjusted.
void FieldEditor::move_to(int p) {
  cursor_ = std::clamp(p, 0, length());
  if (marking_) sel_b_ = cursor_;
  else sel_a_ = sel_b_ = cursor_;
  keep_visible();
}

void FieldEditor::keep_visible() {
  const int visible = setup_.visible > 0 ? setup_.visible : length() + 1;
  if (setup_.first_row > 0 || visible >= length()) {  // the whole field is in view
    first_visible_ = 0;
    return;
  }
  // Scrolls just far enough to show the cursor: with 10 visible cells and the cursor at 12, the
  // view starts at 3.
  if (cursor_ < first_visible_) first_visible_ = cursor_;
  if (cursor_ >= first_visible_ + visible) first_visible_ = cursor_ - visible + 1;
}

void FieldEditor::delete_range(int from, int to) {
  from = std::clamp(from, 0, length());
  to = std::clamp(to, from, length());
  if (from == to) return;
  // A picture's editable places are reset where they stand. Plain text closes the gap and is
  // padded at the end: ABCD without positions 1 and 2 becomes A, D and two blanks.
  if (has_picture()) {
    for (int p = from; p < to; ++p)
      if (!fixed(p)) text_[p] = setup_.zero_fill ? U'0' : kBlank;
  } else {
    text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    text_.append(static_cast<std::size_t>(to - from), kBlank);
  }
  changed_ = true;
}

void FieldEditor::delete_selection() {
  // The bounds are read first, because they are lost once the selection is cleared, and the cursor
  // goes to where the deleted part began.
  const int from = selection_start(), to = selection_end();
  delete_range(from, to);
  cursor_ = editable_at_or_after(from);
  clear_selection();
  keep_visible();
}

void FieldEditor::type_char(char32_t c) {
  if (has_selection()) delete_selection();
  if (cursor_ >= length()) {
    if (services_.beep) services_.beep();
    return;
  }
  // The change is built in a copy so that a refusal leaves the text as it was.
  std::u32string after = text_;
  if (insert_ && !has_picture()) {
    after.insert(after.begin() + cursor_, c);
    // Inserting drops the last character to keep the length: X typed at 1 in ABC and a blank gives
    // AXBC, and in a full field the final character goes.
    after.pop_back();
  } else {
    after[cursor_] = c;
  }
  if (services_.accept && !services_.accept(after)) {
    if (services_.beep) services_.beep();
    return;
  }
  text_ = std::move(after);
  changed_ = true;
  move_to(next_editable(cursor_));
}

void FieldEditor::paste(const std::u32string& text) {
  if (has_selection()) delete_selection();
  // Each character is accepted or refused by itself, so a refused one does not stop those after
  // it. Tabs become blanks, codes 10 to 13 are dropped and other control codes are typed.
  for (const char32_t c : text) {
    if (cursor_ >= length()) break;
    if (c == U'\t') type_char(kBlank);
    else if (c < 32) {
      if (c < 9 || c > 13) type_char(c);
    } else type_char(c);
  }
}

bool FieldEditor::row_of(int p, int& row, int& col) const {
  if (setup_.first_row <= 0 || setup_.row_width <= 0) {
    row = 0, col = p;
    return false;
  }
  if (p < setup_.first_row) {
    row = 0, col = p;
  } else {
    // With a first row of 10 cells and further rows of 80, position 95 lies in row 2, column 5.
    // position_at() is the reverse.
    row = 1 + (p - setup_.first_row) / setup_.row_width;
    col = (p - setup_.first_row) % setup_.row_width;
  }
  return true;
}

int FieldEditor::position_at(int row, int col) const {
  if (row == 0) return col;
  return setup_.first_row + (row - 1) * setup_.row_width + col;
}

void FieldEditor::vertical(int rows, FieldStep& step) {
  int row = 0, col = 0;
  const bool wrapped = row_of(cursor_, row, col);
  int last_row = 0, last_col = 0;
  row_of(length(), last_row, last_col);
  const int target = row + rows;
  // A field on a single row has nowhere to go vertically, so there the key either leaves the field
  // or does nothing, as at the first and last row of a wrapped one.
  if (!wrapped || target < 0 || target > last_row) {
    if (setup_.leave_at_edges) step = FieldStep::leave;
    return;
  }
  // Columns of the first row are shifted by where it starts on the screen.
  const int shift = setup_.row_width - setup_.first_row;
  // Columns are compared as seen on the screen. With rows of 80 and a first row of 60 the shift is
  // 20, so Down from position 5 goes to column 25 of the next row, position 85. Up from a column
  // left of the first row's start lands on position 0.
  int screen_col = row == 0 ? col + shift : col;
  int new_col = target == 0 ? screen_col - shift : screen_col;
  new_col = std::max(new_col, 0);
  move_to(editable_at_or_after(std::min(position_at(target, new_col), length())));
}

std::u32string FieldEditor::word_at_cursor() const {
  // A cursor right behind a word still finds it; with blanks on both sides the result is empty.
  int from = std::min(cursor_, length());
  while (from > 0 && text_[from - 1] != kBlank) --from;
  int to = from;
  while (to < length() && text_[to] != kBlank) ++to;
  return text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

void FieldEditor::first_key(unsigned pressed) {
  const unsigned plain = plain_key(pressed);
  const unsigned command = field_command(plain);
  // Input as the first key replaces the old content, so the text is emptied before key() handles
  // it. The code is passed on as pressed, since key() decodes it and records it in last_key_.
  if (printable(plain) || command == kFieldControlChar || command == kFieldPaste || command == kFieldAltF ||
      command == kFieldAltL) {
    std::fill(text_.begin(), text_.end(), kBlank);
    if (has_picture())
      for (int p = 0; p < length(); ++p)
        if (!setup_.fixed[p]) text_[p] = setup_.zero_fill ? U'0' : kBlank;
    changed_ = true;
    set_cursor(0);
    key(pressed);
  } else if (command == kFieldLeft || command == kFieldBackspace) {
    // Left or Backspace as the first key only puts the cursor behind the content; it neither moves
    // further nor deletes.
    set_cursor(content_length());
  }
}

void FieldEditor::replace(const std::u32string& text) {
  const std::size_t n = text_.size();
  text_ = text.substr(0, n);
  text_.resize(n, kBlank);
  changed_ = true;
  set_cursor(content_length());
}

void FieldEditor::click(int position, bool extend) {
  position = std::clamp(position, 0, length());
  if (!extend) {
    set_cursor(position);
    return;
  }
  // The first extending click anchors the selection at the old cursor; later ones keep that anchor
  // and move the other end.
  if (!has_selection()) sel_a_ = cursor_;
  cursor_ = position;
  sel_b_ = position;
  keep_visible();
}

FieldStep FieldEditor::key(unsigned raw) {
  const unsigned plain = plain_key(raw);
  FieldStep step = FieldStep::stay;
  last_key_ = raw;
  // The key after kFieldControlChar is taken as a control code before any command lookup: A, 65,
  // gives 1. Codes 9 to 13 are swallowed, as in paste().
  if (control_next_) {
    control_next_ = false;
    const unsigned code = plain & 31u;
    if (code < 9 || code > 13) type_char(static_cast<char32_t>(code));
    return step;
  }
  const unsigned command = field_command(plain);
  switch (command) {
    case kFieldLeft: {
      const int p = prev_editable(cursor_);
      if (p < 0) {
        if (setup_.leave_at_edges) step = FieldStep::leave;
      } else {
        move_to(p);
      }
      break;
    }
    case kFieldRight:
      if (cursor_ >= length()) {
        if (setup_.leave_at_edges) step = FieldStep::leave;
      } else {
        move_to(next_editable(cursor_));
      }
      break;
    case kFieldHome: move_to(editable_at_or_after(0)); break;
    case kFieldEnd: move_to(editable_at_or_after(content_length())); break;
    case kFieldUp: vertical(-1, step); break;
    case kFieldDown: vertical(1, step); break;
    case kFieldTab:
      // Tab jumps behind the next group of fixed places: in 12.34 with a fixed point it goes from
      // 0 to 3. With no group left it leaves the field.
      if (has_picture()) {
        int p = cursor_;
        while (p < length() && !fixed(p)) ++p;       // to the next fixed place
        while (p < length() && fixed(p)) ++p;        // and past it
        if (p >= length()) step = FieldStep::leave;
        else move_to(p);
      } else {
        step = FieldStep::leave;
      }
      break;
    case kFieldEscape: step = FieldStep::escape; break;
    case kFieldPageUp:
    case kFieldPageDown:
    case kFieldCtrlPageUp:
    case kFieldCtrlPageDown:
    case kFieldEnter: step = FieldStep::leave; break;
    case kFieldClearToEnd:
      if (cursor_ < length()) delete_range(cursor_, length());
      clear_selection();
      break;
    case kFieldDelete:
      if (has_picture()) break;
      if (has_selection()) delete_selection();
      else if (cursor_ < content_length()) delete_range(cursor_, cursor_ + 1);
      break;
    case kFieldBackspace:
      if (has_picture()) break;
      if (has_selection()) {
        delete_selection();
      } else if (cursor_ > 0) {
        // The cursor steps back even over trailing blanks, where there is nothing to delete.
        const int p = std::min(cursor_, length()) - 1;
        if (p < content_length()) delete_range(p, p + 1);
        move_to(p);
      }
      break;
    case kFieldClearAll:
      delete_range(0, length());
      set_cursor(0);
      break;
    case kFieldInsert:
      if (!has_picture()) insert_ = !insert_;
      break;
    case kFieldFirstAccent:
    case kFieldSecondAccent:
    case kFieldBaseLetter:
    case kFieldOtherCase:
      if (cursor_ < length() && services_.convert) {
        const char32_t c = services_.convert(text_[cursor_], static_cast<int>(command - kFieldFirstAccent) + 317);
        // Only a different character counts as a change, but the cursor moves on either way, so
        // repeating the key walks along the text.
        if (c != text_[cursor_]) {
          text_[cursor_] = c;
          changed_ = true;
        }
        move_to(next_editable(cursor_));
      }
      break;
    case kFieldHelp:
    case kFieldHelpCtrl:
      if (services_.help) services_.help(word_at_cursor());
      break;
    case kFieldControlChar: control_next_ = true; break;
    case kFieldCopy:
    case kFieldCopyToo:
    case kFieldCut:
      if (has_selection() && services_.set_clipboard) {
        // Cutting copies first, as deleting clears the selection that the copy is taken from.
        // Without a selection the clipboard keeps its text.
        services_.set_clipboard(text_.substr(static_cast<std::size_t>(selection_start()),
                                             static_cast<std::size_t>(selection_end() - selection_start())));
        if (command == kFieldCut) delete_selection();
      }
      break;
    case kFieldPaste:
      if (services_.clipboard_text) paste(services_.clipboard_text());
      break;
    case kFieldAltF:
    case kFieldAltL:
      if (setup_.leave_at_edges) step = FieldStep::leave;
      else type_char(command == kFieldAltF ? 3 : 2);
      break;
    case kFieldMarkStart:
      // From here until kFieldMarkEnd, cursor moves stretch the selection from this anchor.
      sel_a_ = sel_b_ = cursor_;
      marking_ = true;
      break;
    case kFieldMarkEnd:
      sel_b_ = cursor_;
      marking_ = false;
      break;
    default:
      if (plain == kKeySelectAll) {
        // Trailing blanks are left out. Marking is switched off so that the next move drops the
        // selection and does not stretch it.
        sel_a_ = 0;
        sel_b_ = content_length();
        marking_ = false;
      } else if (plain == kKeyUnselect) {
        clear_selection();
      } else if (plain == kKeyAppendPiece) {
        if (has_selection() && services_.append_piece)
          services_.append_piece(text_.substr(static_cast<std::size_t>(selection_start()),
                                              static_cast<std::size_t>(selection_end() - selection_start())));
      } else if (plain == kKeyPastePiece) {
        if (services_.paste_piece) paste(services_.paste_piece());
      } else if (printable(plain)) {
        type_char(static_cast<char32_t>(plain));
        // Filling the last place leaves the field at once when auto_skip is set.
        if (cursor_ >= length() && setup_.auto_skip) step = FieldStep::leave;
      } else if (plain >= 256 && setup_.leave_at_edges) {
        step = FieldStep::leave;
      }
      break;
  }
  return step;
}

}  // namespace telun::ui
