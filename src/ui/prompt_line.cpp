// prompt_line.cpp — prompt lines through the line input field, and history recall.
#include "ui/prompt_line.h"

#include <algorithm>

#include "lang/vm/interactive.h"
#include "screen/commands.h"
#include "screen/windows.h"
#include "shell/config.h"
#include "shell/station_files.h"
#include "ui/line_field.h"

namespace telun::ui {

std::vector<std::string_view> history_lines(std::string_view history) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < history.size()) {
    std::size_t end = history.find("\r\n", start);
    if (end == std::string_view::npos) end = history.size();
    lines.push_back(history.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool edit_prompt_line(std::string& line, bool keep) {
  const std::vector<std::string_view> lines = history_lines(shell::config().history);
  // Recall walks back from the end; lines.size() is the line being typed.
  std::size_t recalled = lines.size();
  FieldOptions options;
  options.key_filter = [&](unsigned key, FieldEditor& editor) {
    if (key != kKeyHistoryBack && key != kKeyHistoryForward) return false;
    if (key == kKeyHistoryBack && recalled > 0) --recalled;
    else if (key == kKeyHistoryForward && recalled < lines.size()) ++recalled;
    else return true;
    const std::string_view text = recalled < lines.size() ? lines[recalled] : std::string_view();
    std::u32string recalled_text;
    for (const unsigned char c : text) recalled_text.push_back(c);
    editor.replace(recalled_text);
    return true;
  };
  const screen::Window& w = screen::current_window();
  const int rest = std::max(1, (w.inner.right - w.x) / std::max(1, w.advance));
  std::string buffer(static_cast<std::size_t>(kPromptLineLength), ' ');
  // A program's prompt shows the field's hint; the interactive line has a hint of its own.
  const FieldResult r = edit_field(-1, -1, buffer, kPromptLineLength, 0, keep ? -2 : -1, -1, rest, options);
  if (lang::input_closed() && r.length < 0) return false;
  line = r.length > 0 ? buffer.substr(0, static_cast<std::size_t>(r.length)) : std::string();
  // Esc leaves an empty line: what was typed goes from the screen too.
  if (r.length < 0) screen::show_input(std::string(static_cast<std::size_t>(rest), ' '), false);
  screen::show_input({}, true);
  if (keep && !line.empty()) shell::add_history_line(shell::config().history, line, last_field_hidden());
  return true;
}

}  // namespace telun::ui
