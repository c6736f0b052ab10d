// command_line.cpp — the quoting forms, the association rule and the trailing arguments.
#include "shell/command_line.h"

#include <cctype>
#include <cstdlib>

namespace telun::shell {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads one argument at `pos` (after blanks), as the three grouping forms say.
std::string next_argument(std::string_view line, std::size_t& pos) {
  std::string arg;
  // Only a blank outside a group ends the argument, so groups join with the text beside them: a"b
  // c"d gives "ab cd" as one argument.
  while (pos < line.size() && !is_blank(line[pos])) {
    const char c = line[pos];
    if (c == '"') {
      const auto end = line.find('"', pos + 1);
      // A quote without a partner runs to the end of the line.
      const auto stop = end == std::string_view::npos ? line.size() : end;
      arg.append(line.substr(pos + 1, stop - pos - 1));
      pos = stop == line.size() ? stop : stop + 1;
    } else if (c == '@' && line.find('@', pos + 1) != std::string_view::npos) {
      // This form keeps quotes around the text and turns each blank into the byte 2, so the result
      // holds no blanks. An @ without a partner is an ordinary character.
      const auto end = line.find('@', pos + 1);
      arg += '"';
      for (char ch : line.substr(pos + 1, end - pos - 1)) arg += is_blank(ch) ? '\x02' : ch;
      arg += '"';
      pos = end + 1;
    } else if (c == '{') {
      // The braces stay in the argument, because is_braces_group later recognises the group by
      // them.
      const auto end = line.find('}', pos + 1);
      const auto stop = end == std::string_view::npos ? line.size() : end + 1;
      arg.append(line.substr(pos, stop - pos));
      pos = stop;
    } else {
      arg += c;
      ++pos;
    }
  }
  return arg;
}

bool is_braces_group(const std::string& a) { return a.size() >= 2 && a.front() == '{' && a.back() == '}'; }

bool is_directory_argument(const std::string& a) {
  return (a.size() == 2 && a[1] == ':' && std::isalpha(static_cast<unsigned char>(a[0]))) ||
         (!a.empty() && a.back() == '\\');
}

void apply_braces_group(const std::string& group, RunConfig& config) {
  std::vector<std::string> fields;
  std::string field;
  // The bounds leave out the two braces. Comma and bar separate alike: {12,abc|def} gives three
  // fields.
  for (std::size_t i = 1; i + 1 < group.size(); ++i) {
    const char c = group[i];
    if (c == ',' || c == '|') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // Pushing the last field unconditionally means that even {} yields one field, so fields[0]
  // exists.
  fields.push_back(field);
  auto trim = [](std::string s) {
    while (!s.empty() && is_blank(s.front())) s.erase(0, 1);
    while (!s.empty() && is_blank(s.back())) s.pop_back();
    return s;
  };
  const std::string station = trim(fields[0]);
  if (!station.empty()) {
    std::size_t i = (station[0] == '+' || station[0] == '-') ? 1 : 0;
    // A sign with nothing after it is not a number, and the station then stays as it was.
    bool digits = i < station.size();
    for (std::size_t j = i; j < station.size(); ++j) digits = digits && std::isdigit(static_cast<unsigned char>(station[j]));
    if (digits) {
      long n = std::strtol(station.c_str(), nullptr, 10);
      if (n < 0) n = -n;
      // The sign is dropped and the last three digits are kept: -1205 gives 205.
      config.station = static_cast<int>(n % 1000);
      config.station_given = true;
    }
  }
  // The order matches fields 1 to 4 of the group. An empty field keeps the earlier setting, so
  // {5,,prn} sets the station and printer_config only.
  std::string* names[] = {&config.init_name, &config.printer_config, &config.graphics_config, &config.font_config};
  for (std::size_t f = 1; f < fields.size() && f <= 4; ++f) {
    const std::string value = trim(fields[f]);
    if (value.empty()) continue;
    *names[f - 1] = value;
    if (f == 1) config.init_name_given = true;
  }
}

void apply_directory_argument(const std::string& dir, RunConfig& config) {
  std::string rest = dir;
  if (rest.size() >= 2 && rest[1] == ':') {
    config.home_drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
  }
  // A bare drive gains a backslash here but not in the search path: "D:" gives the home directory
  // "D:\" and the search path "D:".
  config.home_dir = dir.size() == 2 ? dir + "\\" : dir;
  config.search_path = {dir};
}

}  // namespace

// The first element is always the executable, so an empty line returns one empty string.
std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  // The executable path: quotes only.
  std::string exe;
  // The executable path is read apart from next_argument, so @ and { in it are plain characters.
  if (pos < line.size() && line[pos] == '"') {
    const auto end = line.find('"', pos + 1);
    const auto stop = end == std::string_view::npos ? line.size() : end;
    exe = std::string(line.substr(pos + 1, stop - pos - 1));
    pos = stop == line.size() ? stop : stop + 1;
  } else {
    while (pos < line.size() && !is_blank(line[pos])) exe += line[pos++];
  }
  out.push_back(exe);
  for (;;) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    // Tested after skipping blanks, so trailing blanks add no empty argument, whereas a pair of
    // quotes does.
    if (pos >= line.size()) break;
    out.push_back(next_argument(line, pos));
  }
  return out;
}

std::string join_arguments(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i > 0) line += ' ';
    // An empty argument is quoted as well, or it would vanish when the line is split again.
    const bool has_blank = a.find_first_of(" \t") != std::string::npos || a.empty();
    // Text that already opens with a group character is passed on unchanged.
    const bool grouped = !a.empty() && (a.front() == '@' || a.front() == '{' || a.front() == '"');
    if (has_blank && !grouped) line += '"' + a + '"';
    else line += a;
  }
  return line;
}

std::string program_command_line(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line;
  line += kArgumentMark;
  line += program;
  line += kArgumentMark;
  for (const auto& a : arguments) {
    line += ' ';
    line += a;
    if (!a.empty() && a.back() == '\\') line += '\\';
  }
  return line;
}

void apply_command_line(std::vector<std::string> args, RunConfig& config) {
  const std::string exe = args.empty() ? std::string() : args[0];
  if (!args.empty()) args.erase(args.begin());

  // A start through the file association: the program is "asociace" beside the executable.
  if (args.size() == 1 && exe.size() >= 8 && exe.compare(1, 7, ":\\tlas\\") == 0) {
    config.association_argument = args[0];
    args = {exe.substr(0, 8) + "asociace", args[0]};
  }

  // Trailing braces groups and at most one directory argument, from the end.
  bool directory_taken = false;
  while (!args.empty()) {
    const std::string& last = args.back();
    if (is_braces_group(last)) {
      // Groups are applied from right to left, so the leftmost one wins where they overlap: {1}
      // {2} leaves station 1.
      apply_braces_group(last, config);
    } else if (!directory_taken && is_directory_argument(last)) {
      apply_directory_argument(last, config);
      // A second directory argument ends the loop and stays with the program.
      directory_taken = true;
    } else {
      break;
    }
    // Removed only now, since last refers to this element.
    args.pop_back();
  }

  // With nothing left after the settings are taken off, the start program is "login".
  if (args.empty()) {
    config.start_program = "login";
    config.program_arguments.clear();
  } else {
    config.start_program = args[0];
    config.program_arguments.assign(args.begin() + 1, args.end());
  }
  // Built from what remains, so the settings taken off above do not appear in it.
  config.program_command_line = program_command_line(config.start_program, config.program_arguments);
}

}  // namespace telun::shell
