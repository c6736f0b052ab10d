// field_editor.h — the editing state of the line input field: content, cursor, selection,
// insert mode and picture, changed by one key at a time. Drawing and key reading are the
// caller's (line_field.h); this part knows no screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace telun::ui {

// What the editor asks of its surroundings.
struct FieldServices {
  std::function<void()> beep;
  std::function<std::u32string()> clipboard_text;                  // operation 3
  std::function<void(const std::u32string&)> set_clipboard;        // operation 1
  std::function<void(const std::u32string&)> append_piece;         // operation 2
  std::function<std::u32string()> paste_piece;                     // operation 4 (asks for the digit)
  std::function<void(const std::u32string& word)> help;            // F1, Ctrl+F1
  // F3..F6: a character's first or second accented form, base letter, other case (op 317..320).
  std::function<char32_t(char32_t c, int op)> convert;
  // The content as it would be after a typed key; false refuses the key (record form check).
  std::function<bool(const std::u32string& text)> accept;
};

struct FieldSetup {
  std::vector<bool> fixed;       // picture: true at fixed positions (empty: no picture)
  bool zero_fill = false;        // a picture field that starts empty gets "0" at editable places
  bool leave_at_edges = false;   // Left at 0, Right at the end, Up/Down at the edge rows leave
  bool auto_skip = false;        // typing past the last position leaves the field
  int visible = 0;               // characters shown on one row (0: the whole length)
  int first_row = 0;             // wrapped field: characters on its first row (0: one row)
  int row_width = 0;             // wrapped field: characters on each further row
};

enum class FieldStep { stay, leave, escape };

class FieldEditor {
 public:
  // `text` is the buffer's content, its size the field length.
  FieldEditor(std::u32string text, FieldSetup setup, FieldServices services);

  // Applies the rules of a key pressed before the field opened (0: none).
  void first_key(unsigned pressed);
  // Puts the cursor at `position` (clamped to the nearest editable place).
  void set_cursor(int position);
  // Replaces the content (cut or padded to the field length), the cursor after it.
  void replace(const std::u32string& text);
  // One key; leave and escape end the editing with last_key() as the key that left.
  FieldStep key(unsigned key);
  // A mouse press (extend false) or drag (extend true) on a position of the field.
  void click(int position, bool extend);

  const std::u32string& text() const { return text_; }
  int length() const { return static_cast<int>(text_.size()); }
  int content_length() const;
  int cursor() const { return cursor_; }
  int first_visible() const { return first_visible_; }
  bool selected(int position) const;
  int selection_start() const { return sel_a_ < sel_b_ ? sel_a_ : sel_b_; }
  int selection_end() const { return sel_a_ < sel_b_ ? sel_b_ : sel_a_; }
  bool insert_mode() const { return insert_; }
  bool changed() const { return changed_; }
  unsigned last_key() const { return last_key_; }
  bool has_picture() const { return !setup_.fixed.empty(); }

 private:
  bool fixed(int p) const { return has_picture() && p >= 0 && p < length() && setup_.fixed[p]; }
  int next_editable(int p) const;   // first editable place after p, or length()
  int prev_editable(int p) const;   // last editable place before p, or -1
  int editable_at_or_after(int p) const;
  void move_to(int p);              // moves the cursor, extending the selection while marking
  bool has_selection() const { return sel_a_ != sel_b_; }
  void clear_selection() { sel_a_ = sel_b_ = cursor_; marking_ = false; }
  void delete_range(int from, int to);
  void delete_selection();
  void type_char(char32_t c);
  void paste(const std::u32string& text);
  void vertical(int rows, FieldStep& step);
  bool row_of(int p, int& row, int& col) const;
  int position_at(int row, int col) const;
  std::u32string word_at_cursor() const;
  void keep_visible();

  std::u32string text_;
  FieldSetup setup_;
  FieldServices services_;
  int cursor_ = 0, first_visible_ = 0;
  int sel_a_ = 0, sel_b_ = 0;
  bool marking_ = false;
  bool insert_ = true;
  bool changed_ = false;
  bool control_next_ = false;       // Ctrl+U: the next key enters a control character
  unsigned last_key_ = 0;
};

}  // namespace telun::ui
