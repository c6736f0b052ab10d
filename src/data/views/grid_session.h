// grid_session.h — one run of the browser: its view, window, edit buffer and layout, shared
// by the key loop (grid_browser.cpp), the menu commands (grid_commands.cpp) and the output
// commands (grid_output.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/views/grid_browser.h"
#include "data/views/grid_layout.h"
#include "data/views/grid_texts.h"
#include "data/views/grid_view.h"

namespace telun::data::views {

class GridSession {
 public:
  explicit GridSession(const GridCall& call);
  ~GridSession();
  GridSession(const GridSession&) = delete;
  GridSession& operator=(const GridSession&) = delete;

  unsigned run();

  // ---- used by the commands ----
  GridView& view() { return *view_; }
  const GridTexts& texts() const { return texts_; }
  const std::string& text(TextTable t, int n) const { return texts_.get(t, n); }
  // The current column's index into the view's columns (-1 when none is visible).
  int current_column() const;
  // Rebuilds the rows after a change of conditions; when no record satisfies them, shows
  // the message, puts `previous` back and returns false. Keeps the current record in view.
  bool apply_conditions(const std::vector<GridColumn>& previous_columns, const std::string& previous_user,
                        bool previous_negated);
  bool apply_sorting();
  void layout_changed() { layout_dirty_ = true; }
  // A box with an OK button, and a yes/no question (true: yes).
  void tell(int title, const std::string& text, int icon = 1);
  bool ask(int title, const std::string& text);
  // One line typed on the status row after a prompt, starting from `preset`; nullopt after Esc.
  std::optional<std::string> ask_line(const std::string& prompt, const std::string& preset, int length = 60);
  // The record of a row as shown (the edit buffer for the row being edited).
  bool shown_record(std::uint32_t row, std::vector<std::uint8_t>& out, bool* deleted = nullptr);
  std::uint32_t shown_rows() const;  // rows plus the new record being added
  // The screen area's data rows.
  int data_rows() const { return data_rows_; }
  std::string& printer_file() { return printer_file_; }
  std::string& heading() { return layout_.heading; }
  void redraw_frame();
  void draw();
  // The cell (inside the window) where visible column `index` starts on the screen.
  int cell_x(int index) const;
  bool save_layout();
  bool leave();  // 0400: asks about unsaved changes; true when the browser may end
  const GridCall& call() const { return call_; }

  // The commands of the menu table (class × 100 + command).
  void menu_command(int code);
  void open_menu();
  void show_column_info();

  // Output (grid_output.cpp): the visible grid as text lines.
  std::vector<std::string> grid_lines(bool all_rows, bool with_sums);
  void print(bool preview);
  void print_screen();
  void copy_to_clipboard();
  void choose_printer();

 private:
  void open_table();
  void load_layout();
  void open_window();
  void draw_row(int screen_row, std::uint32_t row);
  void draw_status();
  void keep_cursor_visible();
  struct Placed {
    int column;   // index into the view's columns
    int x;        // cell inside the window
    int width;    // cells shown
  };
  std::vector<Placed> placed_columns() const;

  bool handle(std::uint32_t key);   // false: leave the browser
  void move_to_row(std::int64_t row);
  void move_column(int to);
  bool leave_row();                 // the write guard when the buffer changed; false: stay
  bool write_buffer();
  void discard_changes();
  void load_buffer();
  void edit_cell(std::uint32_t first_key);
  void append_record();
  void delete_or_restore();
  void click(std::uint32_t key);

  GridCall call_;
  GridTexts texts_;
  GridLayout layout_;
  std::string layout_path_;
  bool layout_dirty_ = false;
  std::string table_variable_;
  OpenTable* table_ = nullptr;
  std::unique_ptr<GridView> view_;
  int window_ = -1;
  int inner_rows_ = 0, inner_cols_ = 0;
  int data_rows_ = 1;
  std::uint16_t attr_cells_ = 0, attr_current_ = 0, attr_heading_ = 0, attr_edit_ = 0, attr_status_ = 0;
  bool read_only_ = false;
  bool quit_ = false;  // the menu's Konec was chosen

  // The record being edited: its row (the row past the last for a new record).
  bool buffer_loaded_ = false;
  bool dirty_ = false;
  bool appending_ = false;
  std::uint32_t buffer_row_ = 0;
  std::vector<std::uint8_t> buffer_, saved_;
  std::vector<std::uint8_t> last_appended_;  // a new record starts from it (empty: cleared)
  std::string printer_file_ = kGridPrintFile;
};

}  // namespace telun::data::views
