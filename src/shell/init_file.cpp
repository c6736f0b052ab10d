// init_file.cpp — the init file search order and its line-by-line content.
#include "shell/init_file.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::shell {
namespace {

// Splits text into lines without their CR/LF.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      // Empty lines are kept, because parse_init_text tells the later fields apart by their line
      // position.
      lines.push_back(line);
      line.clear();
    } else if (c != '\r' && c != '\x1a') {
      line += c;
    }
  }
  // A last line without a line feed still counts, while a final line feed adds no empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Reads numbers and `$xx=` assignments across lines until one of the `ends` characters.
// Returns the character that ended the list (0 at the end of the text).
struct ListReader {
  const std::vector<std::string>& lines;
  std::size_t line = 0, col = 0;

  bool at_end() const { return line >= lines.size(); }
  // The end of a line and the end of the text both read as '\n', so a number never runs on into
  // the next line and callers need no bounds check.
  char peek() const { return at_end() || col >= lines[line].size() ? '\n' : lines[line][col]; }
  void advance() {
    if (at_end()) return;
    // col may equal the line's length, which stands for its line end. In a two-character line it
    // goes 0, 1, 2 and then to column 0 of the next line.
    if (++col > lines[line].size()) ++line, col = 0;
  }
  void skip_separators() {
    while (!at_end()) {
      const char c = peek();
      if (c == ' ' || c == ',' || c == '\t' || c == ';') advance();
      else if (c == '\n') ++line, col = 0;
      else break;
    }
  }
  bool read_number(int& value) {
    std::string digits;
    // When no digit follows, the sign is already consumed although the result is false; value is
    // then unchanged.
    if (peek() == '-' || peek() == '+') digits += peek(), advance();
    while (std::isdigit(static_cast<unsigned char>(peek()))) digits += peek(), advance();
    if (digits.empty() || digits == "-" || digits == "+") return false;
    value = std::atoi(digits.c_str());
    return true;
  }
  // Moves to the start of the next line (after a list ended mid-line).
  void next_line() {
    if (!at_end()) ++line, col = 0;
  }
};

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

void parse_options_line(const std::string& line, RunConfig& config) {
  config.options_line = line;
  // Without "::" find gives npos, and substr then takes the whole line.
  const std::string positional = line.substr(0, line.find("::"));
  // A line too short to have the column counts as blank there, which selects 4 digits. "F8" gives
  // precision 8 and floating point, "F7" gives 6.
  const char digit = positional.size() > kPrecisionColumn ? positional[kPrecisionColumn] : ' ';
  config.precision = (digit == '6' || digit == '7') ? 6 : (digit == '8' || digit == '9') ? 8 : 4;
  config.floating_point = kPrecisionColumn > 0 && positional.size() >= kPrecisionColumn &&
                          std::toupper(static_cast<unsigned char>(positional[kPrecisionColumn - 1])) == 'F';
  const auto named = line.find("::");
  if (named == std::string::npos) return;
  // Named options: a mnemonic of the table and an optional value, separated by blanks or commas.
  std::string rest = line.substr(named + 2);
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == ',')) ++i;
    std::size_t j = i;
    while (j < rest.size() && rest[j] != ' ' && rest[j] != ',') ++j;
    const std::string item = rest.substr(i, j - i);
    // The first two characters are the mnemonic and the rest is its value: "JV12" stores "12"
    // under "jv", and plain "jv" stores an empty value. A repeated option keeps its last value.
    if (item.size() >= 2) {
      std::string mnemonic = item.substr(0, 2);
      for (char& c : mnemonic) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Steps by two to compare whole pairs only; a plain find would also accept "vc", which
      // straddles "jv" and "ce".
      for (std::size_t k = 0; k + 1 < kNamedInitOptions.size(); k += 2) {
        if (kNamedInitOptions.substr(k, 2) == mnemonic) {
          config.named_options[mnemonic] = item.substr(2);
          break;
        }
      }
    }
    i = j;
  }
}

}  // namespace

// Thresholds run downwards and the first one reached wins, so the order matters: 1366 gives "128".
std::string width_code(int w) {
  if (w >= 1900) return "190";
  if (w >= 1600) return "160";
  if (w >= 1280) return "128";
  if (w >= 1020) return "102";
  if (w >= 800) return "080";
  if (w >= 640) return "064";
  return "";
}

std::string resolution_init_name(int width, int height) {
  char name[32];
  // The remainders hold each number to four digits, so the name has a fixed length: 1024 by 768
  // gives "10240768.i5w".
  std::snprintf(name, sizeof name, "%04d%04d.i5w", width % 10000, height % 10000);
  return name;
}

std::vector<std::string> init_candidates(const RunConfig& config, const std::string& home) {
  std::vector<std::string> names;
  names.push_back(home + resolution_init_name(config.screen_width, config.screen_height));
  // An explicitly given init name drops the width-specific candidate, but the resolution-specific
  // one still comes before it.
  if (!config.init_name_given) {
    const std::string code = width_code(config.screen_width);
    if (!code.empty()) names.push_back(home + "init5w." + code);
  }
  // Converted as it stands, without the home directory in front, unlike the other candidates.
  names.push_back(os::host_path(os::internal_to_utf8(config.init_name)));
  names.push_back(home + "init5w");
  names.push_back(home + "init4w");
  return names;
}

std::vector<std::string> parse_search_path(std::string_view text) {
  std::vector<std::string> dirs;
  std::string dir;
  for (char c : text) {
    if (c == ';') {
      dir = trim(dir);
      // Empty pieces are dropped, so "a;;b;" gives just "a" and "b".
      if (!dir.empty()) dirs.push_back(dir);
      dir.clear();
    } else {
      dir += c;
    }
  }
  dir = trim(dir);
  if (!dir.empty()) dirs.push_back(dir);
  return dirs;
}

bool parse_init_text(std::string_view text, RunConfig& config, std::string& error) {
  const std::vector<std::string> lines = lines_of(text);
  ListReader r{lines};

  // 1. The character table: ":::" and triples.
  if (!lines.empty() && lines[0].rfind(":::", 0) == 0) {
    std::vector<int> numbers;
    for (const char* p = lines[0].c_str() + 3; *p;) {
      char* end;
      const long v = std::strtol(p, &end, 10);
      // Where no number starts, one character is skipped, so whatever stands between the numbers
      // acts as a separator.
      if (end == p) ++p;
      else numbers.push_back(static_cast<int>(v)), p = end;
    }
    // An incomplete last triple is dropped: seven numbers give two triples.
    for (std::size_t i = 0; i + 2 < numbers.size(); i += 3) config.char_table.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
    // Only a ":::" line is consumed here; otherwise the colour list starts on the first line.
    r.line = 1;
  }

  // 2. Colour attributes, ended by '/' or '!'.
  char ended = 0;
  for (;;) {
    r.skip_separators();
    if (r.at_end()) break;
    const char c = r.peek();
    if (c == '/' || c == '!') {
      ended = c;
      r.advance();
      break;
    }
    if (c == '$') {
      r.advance();
      std::string slot;
      // The slot name is taken as exactly two characters, whatever they are; color_slot_attribute
      // later uses those that are digits.
      slot += r.peek(), r.advance();
      slot += r.peek(), r.advance();
      if (r.peek() == '=') r.advance();
      int value = 0;
      if (r.read_number(value)) config.color_slots.push_back({slot, value});
      continue;
    }
    int value = 0;
    if (!r.read_number(value)) {
      r.advance();  // a stray character in the list is skipped
      continue;
    }
    // Checked before storing, so the 50th colour is accepted and the 51st is the error. `$xx=`
    // entries do not count, and colours stored before the error remain in config.
    if (config.colors.size() == 50) {
      error = "Mnoho barev - nad 50!";
      return false;
    }
    config.colors.push_back(value);
  }

  // 3. Palette entries after '!', six numbers each (and "-N"), ended by '/'.
  if (ended == '!') {
    std::vector<int> pending;
    for (;;) {
      r.skip_separators();
      if (r.at_end()) break;
      const char c = r.peek();
      if (c == '/') {
        r.advance();
        break;
      }
      // Between entries a '-' brings the extra number of the entry just finished; inside an entry
      // it is the sign of a component. "1 2 3 4 5 6 -9" gives one entry with extra 9.
      if (c == '-' && pending.empty() && !config.palette.empty()) {
        r.advance();
        int extra = 0;
        if (r.read_number(extra)) config.palette.back().extra = extra;
        continue;
      }
      int value = 0;
      if (!r.read_number(value)) {
        r.advance();
        continue;
      }
      pending.push_back(value);
      // Entries beyond 80 are still collected and then discarded, so that the reader reaches the
      // closing '/'.
      if (pending.size() == 6) {
        if (config.palette.size() < 80) {
          PaletteEntry e;
          for (int i = 0; i < 6; ++i) e.rgb[i] = pending[i];
          config.palette.push_back(e);
        }
        pending.clear();
      }
    }
  }
  // The rest of the line after the closing '/' is ignored. A '/' at the very end leaves col on the
  // line end, still above 0, so the step to the options line happens there too.
  if (ended != 0 && r.col > 0) r.next_line();

  // 4. The options line, 5. three key-assignment sections, 6. home, search path, data path.
  std::size_t next = r.line;
  // A list that ran to the end of the text leaves no lines here, and all fields below keep the
  // values they had.
  if (next < lines.size()) parse_options_line(lines[next++], config);
  for (int section = 0; section < 3 && next < lines.size(); ++section) {
    std::string keys;
    while (next < lines.size()) {
      const std::string& l = lines[next++];
      keys += l;
      // A section ends with the line that holds a '/', and that line is kept whole; earlier lines
      // are joined with blanks so that codes on either side do not merge.
      if (l.find('/') != std::string::npos) break;
      keys += ' ';
    }
    config.key_sections.push_back(keys);
  }
  if (next < lines.size()) {
    const std::string home = trim(lines[next++]);
    // A blank line keeps the home directory already set, and likewise the search path below; the
    // data path is taken even when blank.
    if (!home.empty()) config.home_dir = home;
  }
  if (next < lines.size()) {
    const std::string path = trim(lines[next++]);
    if (!path.empty()) config.search_path = parse_search_path(path);
  }
  if (next < lines.size()) config.data_path = trim(lines[next++]);
  return true;
}

bool load_init_file(RunConfig& config, const std::string& executable_dir) {
  // Kept because the second round overwrites both fields, and they must come back if that round
  // finds nothing either.
  const std::string given_home = config.home_dir;
  const char given_drive = config.home_drive;
  for (int round = 0; round < 2; ++round) {
    // Worked out again in each round, since home_dir differs in the second.
    const std::string home = home_host_dir();
    for (const std::string& candidate : init_candidates(config, home)) {
      if (!os::file_exists(candidate) || os::is_directory(candidate)) continue;
      std::string raw;
      if (!os::read_file(candidate, raw)) continue;  // unreadable: try the next name
      config.init_file = candidate;
      config.init_fallback = candidate == home + "init4w";
      config.config_read = true;
      std::string error;
      // The first file that can be read settles the search: an error in its content ends start-up
      // reading with false, and no further candidate is tried.
      if (!parse_init_text(os::utf8_to_internal(raw), config, error)) {
        platform::MessageBox box;
        box.caption = "Chyba";
        box.text = error;
        box.icon = platform::MessageIcon::error;
        platform::host().message_box(box);
        return false;
      }
      return true;
    }
    if (round == 0) {
      // Nothing found: the executable's directory becomes home, once.
      config.home_dir = os::utf8_to_internal(os::windows_path(executable_dir));
      if (config.home_dir.back() != '\\') config.home_dir += '\\';
      // Without this, home_host_dir could put the drive of the given home in front of the
      // executable's directory.
      config.home_drive = 0;
    }
  }
  // No init file anywhere: defaults, and the home directory stays the one given.
  config.home_dir = given_home;
  config.home_drive = given_drive;
  config.config_read = false;
  // A missing init file is not an error, so the result is true; config_read tells the two
  // successful outcomes apart.
  return true;
}

}  // namespace telun::shell
