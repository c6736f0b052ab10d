// file_list.cpp — the file list's entries, keys and file operations.
#include "ui/file_list.h"

#include <algorithm>
#include <cstdio>

#include "lang/vm/interactive.h"
#include "platform/host.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "screen/screen.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "ui/choice_list.h"
#include "ui/line_field.h"

namespace telun::ui {
namespace {

// Shows a directory as a choice list and turns the keys that leave the list into file operations.
// run_file_list loops: it reads the directory anew, lets the user pick, then either carries out an
// operation and goes round again or returns a result, so renames, deletions and new filters show
// up in the next listing. Entry names and paths are held in the internal encoding; internal()
// converts incoming UTF-8, and host_of() gives the host's form just before a file call.
constexpr unsigned kF3 = 317, kF4 = 318, kF6 = 320, kF7 = 321, kF8 = 322, kDelete = 339, kAltF2 = 361,
                   kAltF4 = 363, kAltF5 = 364;
constexpr unsigned kEscape = 27, kUp = 328, kDown = 336, kPageUp = 329, kPageDown = 337;

std::string internal(std::string_view utf8) { return os::utf8_to_internal(utf8); }
std::string host_of(const std::string& windows) { return os::host_path(os::internal_to_utf8(windows)); }

struct Entry {
  std::string name;  // internal
  bool directory = false;
  std::int64_t size = 0;
};

// Puts ".." first, then the directories, then the files that pass both filters. Because ".." is
// there even for an empty directory, the caller can rely on at least one entry.
std::vector<Entry> entries_of(const std::string& dir, const std::string& pattern, const std::string& extension) {
  std::vector<Entry> dirs{{"..", true, 0}}, files;
  // Asks for everything instead of the pattern, because directories are listed whatever the mask
  // says; the mask is applied to files below.
  for (const os::DirEntry& e : os::list_directory(host_of(dir), "*")) {
    if (e.directory) {
      dirs.push_back({internal(e.name), true, 0});
      continue;
    }
    if (!os::wildcard_match(pattern, e.name)) continue;
    // Narrows the mask further by what follows the last dot: "a.tar.gz" is tested as "gz", and a
    // name without a dot drops out.
    if (!extension.empty()) {
      const std::size_t dot = e.name.find_last_of('.');
      if (dot == std::string::npos || !os::wildcard_match(extension, e.name.substr(dot + 1))) continue;
    }
    files.push_back({internal(e.name), false, e.size});
  }
  dirs.insert(dirs.end(), files.begin(), files.end());
  return dirs;
}

void message(const char* utf8) {
  screen::show_hint(internal(utf8));
  lang::read_key();
}

// The bytes of a file as rows of 16 in hexadecimal, paged in a window titled with its size.
void hex_view(const std::string& path) {
  std::string bytes;
  if (!os::read_file(host_of(path), bytes)) {
    message("Zadny takovy soubor neexistuje!");
    return;
  }
  const screen::Screen& s = screen::screen();
  const int rows = std::max(3, s.rows - 4), width = std::min(78, static_cast<int>(s.columns));
  screen::WindowLayout layout;
  layout.top = 1, layout.left = std::max(0, (s.columns - width) / 2);
  layout.height = rows + 2, layout.width = width;
  layout.frame_style = 2;
  layout.attribute = screen::current_window().attribute;
  layout.title = {internal("Velikost " + std::to_string(bytes.size())), 1};
  const int previous = screen::current_window_number();
  const int window = screen::open_window(layout);
  if (window < 0) return;
  // Rounded up so that a partial last row counts: 1000 bytes give (1000 + 15) / 16 = 63 rows.
  const std::size_t lines = (bytes.size() + 15) / 16;
  std::size_t top = 0;
  for (;;) {
    screen::begin_batch();
    for (int r = 0; r < rows; ++r) {
      std::string line;
      const std::size_t at = (top + static_cast<std::size_t>(r)) * 16;
      if (at < bytes.size()) {
        char head[24];
        std::snprintf(head, sizeof head, "%08zX ", at);
        line = head;
        std::string text;
        for (std::size_t i = at; i < at + 16; ++i) {
          if (i < bytes.size()) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(bytes[i]));
            line += hex;
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            text.push_back(c >= 32 ? static_cast<char>(c) : '.');
          } else {
            // Three blanks replace each missing byte, so the text column stays aligned on a short
            // last row.
            line += "   ";
          }
        }
        line += text;
      }
      // Pads to the inside of the frame, so rows past the end of the file wipe what an earlier
      // page left there; in a narrow window it cuts the row.
      line.resize(static_cast<std::size_t>(width - 2), ' ');
      screen::write_text(r, 0, reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                         screen::current_window().attribute, 0, screen::kModeKeepPosition);
    }
    screen::end_batch();
    const auto key = lang::read_key();
    if (!key || *key == kEscape) break;
    const std::size_t page = static_cast<std::size_t>(rows);
    // Highest top row that still fills the page: 63 rows on a page of 21 stop at 42. Testing
    // before subtracting keeps the unsigned difference from wrapping.
    const std::size_t last = lines > page ? lines - page : 0;
    if (*key == kDown) top = std::min(top + 1, last);
    else if (*key == kUp) top = top ? top - 1 : 0;
    else if (*key == kPageDown) top = std::min(top + page, last);
    else if (*key == kPageUp) top = top > page ? top - page : 0;
  }
  screen::close_windows_down_to(window);
  screen::select_window(previous);
}

// Compares raw bytes, so case counts. A file that cannot be read counts as not holding the text.
bool file_holds(const std::string& path, const std::string& text) {
  std::string bytes;
  return os::read_file(host_of(path), bytes) && bytes.find(text) != std::string::npos;
}

}  // namespace

// Drops the trailing backslash, then cuts after the one before it: "C:\A\B\" becomes "C:\A\".
// "C:\" shrinks to "C:" with no backslash left, so it is returned unchanged.
std::string parent_directory(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() == '\\') d.pop_back();
  const std::size_t cut = d.find_last_of('\\');
  return cut == std::string::npos ? dir : d.substr(0, cut + 1);
}

std::string ask_on_bottom_row(const std::string& prompt) {
  const int previous = screen::current_window_number();
  // Window 0 must be current while the row is edited, since the field is placed in the current
  // window; the previous one is selected again before returning.
  if (!screen::select_window(0)) return {};
  const screen::Screen& s = screen::screen();
  const std::string shown = prompt + ": ";
  std::string blank(static_cast<std::size_t>(s.columns), ' ');
  screen::write_text(s.rows - 1, 0, reinterpret_cast<const unsigned char*>(blank.data()), blank.size(),
                     screen::window(0).attribute, 0, screen::kModeKeepPosition);
  screen::write_text(s.rows - 1, 0, reinterpret_cast<const unsigned char*>(shown.data()), shown.size(),
                     screen::window(0).attribute, 0, screen::kModeKeepPosition);
  const int col = screen::text_cells(shown);
  // Keeps the last column free: 80 columns and a prompt of 20 cells leave 59 for typing.
  const int length = std::max(1, s.columns - col - 1);
  std::string buffer(static_cast<std::size_t>(length), ' ');
  // Start column -2 keeps the field from showing its own hint, which would cover the prompt on
  // this row.
  const FieldResult r = edit_field(s.rows - 1, col, buffer, length, 0, -2, -1, 0);
  screen::write_text(s.rows - 1, 0, reinterpret_cast<const unsigned char*>(blank.data()), blank.size(),
                     screen::window(0).attribute, 0, screen::kModeKeepPosition);
  screen::select_window(previous);
  // Esc (-1) and an empty line (0) both give an empty string, so callers treat the two alike.
  return r.length > 0 ? buffer.substr(0, static_cast<std::size_t>(r.length)) : std::string();
}

FileListResult run_file_list(std::string dir, const std::string& mask, const std::string& title) {
  const std::string pattern = os::internal_to_utf8(mask.empty() ? std::string("*.*") : mask);
  std::string extension;
  static std::string search;  // asked once in a run, then reused
  FileListResult out;
  int current = 1;
  for (;;) {
    const std::vector<Entry> entries = entries_of(dir, pattern, extension);
    ChoiceHeader h;
    h.title = title.empty() ? internal(" Vyberte soubor ") : title;
    h.hint = internal("\tESC nic");
    h.search = true;
    h.marking = true;
    // The list may have shrunk since the last turn: after deleting the tenth of ten entries,
    // position 10 becomes 9.
    h.current = std::min(current, static_cast<int>(entries.size()));
    h.leave_keys = {kF3, kF4, kF6, kF7, kF8, kDelete, kAltF2, kAltF4, kAltF5};
    const ChoiceResult r = choose_from_list(h, static_cast<int>(entries.size()), [&entries](int i) {
      const Entry& e = entries[static_cast<std::size_t>(i)];
      return e.directory ? "[" + e.name + "]" : e.name;
    });
    current = r.current;
    // List positions count from 1, with 0 for nothing chosen, hence the step back by one. A key
    // that leaves the list acts on the current entry instead of a chosen one.
    const Entry& e = entries[static_cast<std::size_t>(std::max(1, r.chosen ? r.chosen : r.current) - 1)];
    std::vector<std::string> marked;
    for (std::size_t i = 0; i < r.marked.size(); ++i)
      if (r.marked[i] && !entries[i].directory) marked.push_back(dir + entries[i].name);
    const unsigned key = r.key;
    if (r.chosen == 0 && !r.left_by_key()) return out;  // Esc
    if (r.chosen) {
      if (e.directory) {
        // Directory paths keep their trailing backslash, because file names are appended to dir
        // directly.
        dir = e.name == ".." ? parent_directory(dir) : dir + e.name + "\\";
        current = 1;
        continue;
      }
      out.action = FileAction::choose;
      out.path = dir + e.name;
      out.marked = std::move(marked);
      return out;
    }
    switch (key) {
      case kF3:
      case kF4:
        if (e.directory) continue;
        out.action = key == kF3 ? FileAction::view : FileAction::edit;
        out.path = dir + e.name;
        out.marked = std::move(marked);
        return out;
      case kF6: {
        // The parent entry cannot be renamed; other directories can.
        if (e.directory && e.name == "..") continue;
        const std::string name = ask_on_bottom_row(internal("Zadej nové jméno"));
        if (!name.empty() && !os::rename_file(host_of(dir + e.name), host_of(dir + name)))
          message("Oprav zadani");
        continue;
      }
      case kF7: {
        const std::string name = ask_on_bottom_row(internal("Zadej jméno podadresáře"));
        if (!name.empty() && !os::make_directory(host_of(dir + name))) message("Oprav zadani");
        continue;
      }
      case kF8:
      case kDelete: {
        // Without marked files the current one is deleted. Directories are kept out both here and
        // when the marks are collected.
        if (marked.empty() && !e.directory) marked.push_back(dir + e.name);
        for (const std::string& path : marked) os::remove_file(host_of(path));
        continue;
      }
      case kAltF2:
        // An empty answer, Esc included, removes the extension filter.
        extension = os::internal_to_utf8(ask_on_bottom_row(internal("Zadej příponu")));
        current = 1;
        continue;
      case kAltF4: {
        // The text is static and outlives this call. An empty answer is not remembered, so the
        // next Alt+F4 asks again.
        if (search.empty()) search = ask_on_bottom_row(internal("Zadej hledaný vzorek"));
        if (search.empty()) continue;
        if (marked.empty() && !e.directory) marked.push_back(dir + e.name);
        std::vector<std::string> holding;
        for (const std::string& path : marked)
          if (file_holds(path, search)) holding.push_back(path);
        if (holding.empty()) {
          message("Zadny takovy soubor neexistuje!");
          continue;
        }
        // Returns the matching files in place of the marked ones, with the first of them as the
        // path to view.
        out.action = FileAction::view;
        out.path = holding.front();
        out.marked = std::move(holding);
        out.search = search;
        return out;
      }
      case kAltF5:
        if (!e.directory) hex_view(dir + e.name);
        continue;
      default: continue;
    }
  }
}

}  // namespace telun::ui
