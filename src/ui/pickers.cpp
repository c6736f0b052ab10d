// pickers.cpp — drives, directories and files as choice lists.
#include "ui/pickers.h"

#include <cstdio>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/os/volumes.h"
#include "ui/choice_list.h"
#include "ui/file_list.h"

namespace telun::ui {
namespace {

// Shows drives, directories and files as choice lists and turns the chosen row back into a drive
// number or a path. The disk and directory pickers build their rows first and hand them to
// choose_from_list, whose row numbers start at 1, with 0 for no choice. The file picker leaves its
// list to run_file_list. Names from the system are UTF-8 and become internal text before they are
// shown or joined to a path.
constexpr const char* kEscNothing = "\tESC nic";

std::string internal(std::string_view utf8) { return os::utf8_to_internal(utf8); }

// A Windows directory path in internal text with its trailing backslash.
std::string with_slash(std::string dir) {
  // An empty path stays empty, since a lone backslash would name the root.
  if (!dir.empty() && dir.back() != '\\') dir.push_back('\\');
  return dir;
}

std::string current_windows_dir() { return with_slash(internal(os::windows_path(os::current_directory()))); }

struct Entry {
  std::string name;  // internal
  bool directory = false;
};

std::vector<Entry> entries_of(const std::string& dir, std::string_view pattern, bool directories_only) {
  std::vector<Entry> out;
  const std::string host = os::host_path(os::internal_to_utf8(dir));
  for (const os::DirEntry& e : os::list_directory(host, "*")) {
    if (directories_only && !e.directory) continue;
    // The pattern sifts files only; a directory is kept whatever its name.
    if (!e.directory && !os::wildcard_match(pattern, e.name)) continue;
    out.push_back({internal(e.name), e.directory});
  }
  return out;
}

}  // namespace

std::string disk_line(char drive) {
  // Marker, the letter, the volume name (11), the kind, total and free space, the file system
  // (8), between column codes.
  constexpr char kColumn = 0x13;
  const auto dir = os::mapped_drive(drive);
  const auto volume = os::volume_of(dir && !dir->empty() ? *dir : "/");
  std::string line = std::string(" ") + drive + ":";
  // Without volume data the row is the bare drive, such as " C:", with no column codes.
  if (!volume) return line;
  // Indexed by the volume's kind, so the order here must follow the values of that enum.
  static constexpr const char* kKinds[] = {"HD", "F ", "C ", "N "};
  auto size = [](std::uint64_t bytes) {
    const std::uint64_t kb = bytes / 1024;
    // From 2048000 KB (2000 MB) on, the value is in GB: 2048000 KB gives 001.953, while 1536 KB
    // gives 001.500 in MB.
    const bool gigabytes = kb >= 2048000;
    const double value = gigabytes ? static_cast<double>(kb) / 1024 / 1024 : static_cast<double>(kb) / 1024;
    char text[24];
    std::snprintf(text, sizeof text, "%07.3f", value);
    return std::pair<std::string, bool>(text, gigabytes);
  };
  const auto [total, total_gb] = size(volume->total_bytes);
  const auto [free, free_gb] = size(volume->free_bytes);
  std::string label = internal(volume->label);
  label.resize(11, ' ');
  std::string fs = internal(volume->file_system);
  fs.resize(8, ' ');
  line += kColumn + label + ' ' + kColumn + kKinds[static_cast<int>(volume->kind)] + ' ' + kColumn + total + "/" +
          free + (total_gb || free_gb ? " GB " : " MB ") + kColumn + fs;
  return line;
}

int pick_disk(const std::string& title) {
  std::vector<char> drives;
  for (char d = 'C'; d <= 'Z'; ++d)
    if (os::mapped_drive(d)) drives.push_back(d);
  for (char d = 'A'; d < 'C'; ++d)
    if (os::mapped_drive(d)) drives.push_back(d);
  // Keeps the list from being empty when no letter is mapped.
  if (drives.empty()) drives.push_back(os::current_drive());
  ChoiceHeader h;
  h.title = title.empty() ? internal("Zvolte disk") : title;
  h.hint = internal(kEscNothing);
  for (std::size_t i = 0; i < drives.size(); ++i)
    if (drives[i] == os::current_drive()) h.current = static_cast<int>(i) + 1;
  std::vector<std::string> lines;
  for (const char d : drives) lines.push_back(disk_line(d));
  const ChoiceResult r = choose_from_list(h, static_cast<int>(lines.size()),
                                          [&lines](int i) { return lines[static_cast<std::size_t>(i)]; });
  if (r.chosen == 0) return -1;
  // Row 1 is drives[0]; a chosen C gives 'C' - 'A' + 1 = 3.
  return drives[static_cast<std::size_t>(r.chosen - 1)] - 'A' + 1;
}

std::string pick_file(const std::string& directory, const std::string& mask, const std::string& title) {
  const FileListResult r = run_file_list(with_slash(directory.empty() ? current_windows_dir() : directory), mask, title);
  return r.action == FileAction::none ? std::string() : r.path;
}

std::string pick_directory(const std::string& start) {
  std::string dir = with_slash(start.empty() ? current_windows_dir() : start);
  // Each turn lists dir afresh; keypad + goes round again, Enter and Esc return.
  for (;;) {
    std::vector<Entry> entries = entries_of(dir, "*", true);
    entries.insert(entries.begin(), Entry{".", true});
    entries.insert(entries.begin() + 1, Entry{"..", true});
    ChoiceHeader h;
    h.title = internal("Dir: ") + dir;
    h.hint = internal("#Num+ rozvoj, Enter vyber, ESC nic");
    h.search = true;
    h.leave_keys = {kKeyExpand};
    const ChoiceResult r = choose_from_list(h, static_cast<int>(entries.size()), [&entries](int i) {
      return "[" + entries[static_cast<std::size_t>(i)].name + "]";
    });
    if (r.chosen == 0 && r.key != kKeyExpand) return {};
    // After keypad + no row is chosen, so the highlighted one counts instead.
    const int index = (r.chosen ? r.chosen : r.current) - 1;
    const Entry& e = entries[static_cast<std::size_t>(index)];
    const std::string target = e.name == "." ? dir : e.name == ".." ? parent_directory(dir) : with_slash(dir + e.name);
    if (r.chosen) return target;
    dir = target;  // keypad +: into it
  }
}

}  // namespace telun::ui
