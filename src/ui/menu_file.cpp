// menu_file.cpp — compiling menu sources, reading menu files (from memory or a swap file) and
// running them.
#include "ui/menu_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "input/key_names.h"
#include "lang/compile/program_reader.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "shell/config.h"
#include "shell/run_error.h"
#include "ui/choice_list.h"
#include "ui/menu_definition.h"

namespace telun::ui {
namespace {

constexpr char kQuoteMark = static_cast<char>(0xAC);
// Flags of the entry's 16-bit word at offset 28; they lie above the ten bits (0x3FF) that hold the
// level.
constexpr std::uint16_t kFirstOfList = 0x400, kHasText = 0x1000;

// Writes the low byte first whatever the machine's byte order, matching get32. The string must
// already reach at + 4.
void put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}
std::uint32_t get32(const unsigned char* p) {
  // The top byte is widened to unsigned before the shift, since shifting it as an int could run
  // into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string error_line(int line, const char* message) {
  char head[16];
  std::snprintf(head, sizeof head, " %05d - ", line);
  return std::string(head) + message;
}

// One source line: level, quoted text, then value and key mnemonic after commas.
struct SourceItem {
  int level = 0;
  std::string text, value;
  std::uint32_t key = 0;
};

bool parse_source_line(std::string_view line, SourceItem& item, int& error, std::string& message) {
  std::size_t blanks = 0;
  while (blanks < line.size() && line[blanks] == ' ') ++blanks;
  // Halving rounds down, so three blanks give level 1; an odd count is not an error here, unlike
  // in parse_menu_lines.
  item.level = static_cast<int>(blanks / 2);
  std::size_t pos = blanks;
  const char open = pos < line.size() ? line[pos] : 0;
  if (open != '"' && open != kQuoteMark) {
    error = kErrMenuText;
    message = "Chybí text položky";
    return false;
  }
  // The text must close with the same mark that opened it, so a text in 0xAC marks may contain
  // double quotes and the other way round.
  const std::size_t end = line.find(open, pos + 1);
  if (end == std::string_view::npos) {
    error = kErrMenuText;
    message = "Chybí text položky";
    return false;
  }
  item.text = line.substr(pos + 1, end - pos - 1);
  pos = end + 1;
  // Reads the next field and leaves pos on the comma after it, not past it; the next call skips to
  // that comma and steps over it. After the text in "Open",1,F3 the first call gives "1" and the
  // second "F3". A field that is not there comes back empty.
  auto field = [&]() {
    while (pos < line.size() && line[pos] != ',') ++pos;
    if (pos >= line.size()) return std::string();
    ++pos;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    std::size_t stop;
    std::string out;
    // stop is set here only when the field opens with a quote mark; if the mark is never closed,
    // the field is read up to the comma instead.
    if (pos < line.size() && (line[pos] == '"' || line[pos] == kQuoteMark) &&
        (stop = line.find(line[pos], pos + 1)) != std::string_view::npos) {
      out = line.substr(pos + 1, stop - pos - 1);
      pos = stop + 1;
    } else {
      stop = line.find(',', pos);
      out = line.substr(pos, stop == std::string_view::npos ? std::string_view::npos : stop - pos);
      while (!out.empty() && (out.back() == ' ' || out.back() == '\r')) out.pop_back();
      pos = stop == std::string_view::npos ? line.size() : stop;
    }
    return out;
  };
  item.value = field();
  const std::string mnemonic = field();
  if (!mnemonic.empty()) {
    const auto code = input::key_code_of(mnemonic);
    if (!code) {
      error = kErrMenuKeyName;
      message = "Neznámé jméno klávesy";
      return false;
    }
    item.key = *code;
  }
  return true;
}

// The entries of a menu file, in memory or in its swap file.
class MenuEntries {
 public:
  bool load(const std::string& path, int number);
  ~MenuEntries() {
    // The swap file is closed first, because some systems refuse to remove an open file. The
    // removal also runs when load failed after choosing the path.
    swap_.close();
    if (!swap_path_.empty()) os::remove_file(swap_path_);
  }
  std::size_t count() const { return count_; }
  // Entry i's 44 bytes.
  const unsigned char* entry(std::size_t i);
  // Offsets count from the start of the text area. One past its end gives an empty text, and a
  // text runs to its zero byte.
  std::string text_at(std::uint32_t offset) const {
    if (offset >= texts_.size()) return {};
    return std::string(texts_.c_str() + offset);
  }
  bool swapped() const { return swap_.is_open(); }

 private:
  std::string entries_, texts_;
  std::size_t count_ = 0;
  os::File swap_;
  std::string swap_path_;
  // Holds the one entry last read from the swap file. In that mode entry() returns a pointer to
  // this buffer, so the next call overwrites what an earlier pointer shows.
  unsigned char buffer_[kMenuEntryBytes] = {};
};

bool MenuEntries::load(const std::string& path, int number) {
  std::string bytes;
  if (!os::read_file(path, bytes) || bytes.size() < 4) return false;
  const std::uint32_t length = get32(reinterpret_cast<const unsigned char*>(bytes.data()));
  // The entry area must be whole entries and fit in the file after the four length bytes. With
  // 44-byte entries a length of 88 means two entries, and 100 is refused.
  if (length % kMenuEntryBytes != 0 || length > bytes.size() - 4) return false;
  count_ = length / kMenuEntryBytes;
  // The texts stay in memory even when the entries go to a swap file.
  texts_ = bytes.substr(4 + length);
  if (length <= kMenuMemoryBytes) {
    entries_ = bytes.substr(4, length);
    return true;
  }
  // Too many entries for memory: they are read from a swap file while the menu is open.
  swap_path_ = menu_swap_path(number);
  if (!os::write_file(swap_path_, bytes.substr(4, length))) return false;
  return swap_.open(swap_path_, os::OpenMode::read);
}

const unsigned char* MenuEntries::entry(std::size_t i) {
  // The index is not checked here; callers keep i below count().
  if (!swap_.is_open()) return reinterpret_cast<const unsigned char*>(entries_.data()) + i * kMenuEntryBytes;
  if (swap_.read_at(static_cast<std::int64_t>(i * kMenuEntryBytes), buffer_, kMenuEntryBytes) !=
      static_cast<long>(kMenuEntryBytes))
    std::memset(buffer_, 0, sizeof buffer_);
  return buffer_;
}

// Menus running now. The count before a menu opens becomes its swap file number, so a menu run
// from within another gets a different file.
int g_open_menus = 0;

}  // namespace

std::string menu_swap_path(int n) {
  char tail[16];
  // Two digits, so 3 gives "03.men" and 100 comes round to "00.men".
  std::snprintf(tail, sizeof tail, "%02d.men", n % 100);
  return shell::home_host_dir() + shell::station_file_name("bigttt", shell::config().station) + tail;
}

MenuCompileResult compile_menu(const std::string& source, const std::string& target) {
  MenuCompileResult result;
  lang::ProgramReader reader;
  if (!reader.open_file(source)) {
    result.error = kErrFileUnreadable;
    result.messages.push_back(error_line(0, "Soubor nenalezen"));
    return result;
  }
  std::vector<SourceItem> items;
  std::vector<int> lines;
  std::string line;
  // As in parse_menu_lines, -1 forces the first item to level 0.
  int previous = -1;
  while (reader.next_line(line)) {
    std::string_view t = line;
    while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.remove_suffix(1);
    std::size_t first = t.find_first_not_of(' ');
    if (first == std::string_view::npos || t.substr(first).starts_with(".;")) continue;
    if (t.substr(first).starts_with('$')) break;
    SourceItem item;
    int error = 0;
    std::string message;
    if (parse_source_line(t, item, error, message)) {
      if (item.level > previous + 1) {
        error = kErrMenuJump;
        message = "Úroveň položky skáče o více než jednu";
      }
    }
    // Compiling goes on after a bad line so that one run reports them all. previous keeps the
    // level of the last good line, and result.error ends up with the last error found.
    if (error) {
      result.error = error;
      result.messages.push_back(error_line(reader.line_number(), message.c_str()));
      continue;
    }
    previous = item.level;
    items.push_back(std::move(item));
  }
  // With any error the target is not touched.
  if (result.error) return result;

  // Entries, then texts; each list's entries are linked by their offsets.
  std::string entries(items.size() * kMenuEntryBytes, '\0');
  std::string texts;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t at = i * kMenuEntryBytes;
    // Text and value are stored as offsets into the text area, each text ending with a zero byte.
    put32(entries, at + 0, static_cast<std::uint32_t>(texts.size()));
    texts += items[i].text;
    texts.push_back('\0');
    put32(entries, at + 4, static_cast<std::uint32_t>(texts.size()));
    texts += items[i].value;
    texts.push_back('\0');
    put32(entries, at + 8, items[i].key);
    const unsigned char hot = marked_hot_letter(items[i].text);
    entries[at + 12] = static_cast<char>(hot);
    const int level = items[i].level;
    const bool first = i == 0 || items[i - 1].level < level;
    std::size_t next = 0;
    // Looks for the next item of the same list, stopping at the first shallower one. With levels
    // 0, 1, 1, 0 item 0 links to item 3, item 1 to item 2, and item 2 to none. Since j is always
    // above i, 0 can stand for none.
    for (std::size_t j = i + 1; j < items.size() && items[j].level >= level; ++j)
      if (items[j].level == level) {
        next = j;
        break;
      }
    const bool has_sub = i + 1 < items.size() && items[i + 1].level == level + 1;
    put16(entries, at + 28,
          static_cast<std::uint16_t>((level & 0x3FF) | (first ? kFirstOfList : 0) | kHasText));
    entries[at + 30] = next == 0 ? 1 : 0;
    entries[at + 31] = 1;
    // Links are byte distances from this entry, not positions in the file: from item 0 to item 3
    // it is 3 * 44 = 132. A submenu starts right after its parent, so its distance is always one
    // entry.
    put32(entries, at + 32, next ? static_cast<std::uint32_t>((next - i) * kMenuEntryBytes) : 0);
    put32(entries, at + 36, has_sub ? static_cast<std::uint32_t>(kMenuEntryBytes) : 0);
  }
  std::string file(4, '\0');
  // The leading length covers the entries only; load uses it to find where the texts begin.
  put32(file, 0, static_cast<std::uint32_t>(entries.size()));
  file += entries;
  file += texts;
  if (!os::write_file(target, file)) {
    result.error = kErrCannotWrite;
    result.messages.push_back(error_line(0, "Soubor nelze zapsat"));
    return result;
  }
  result.entries = items.size();
  return result;
}

MenuFileChoice run_menu_file(const std::string& path, int row, int col) {
  MenuEntries menu;
  const int number = g_open_menus++;
  struct Count {
    // Lowers the count on every way out, including when raise_error throws.
    ~Count() { --g_open_menus; }
  } count;
  if (!menu.load(path, number)) raise_error(kErrFileUnreadable, os::utf8_to_internal(path));
  MenuFileChoice out;
  if (menu.count() == 0) return out;

  // The lists open as a cascade: each is an entry index chain starting at `first`.
  struct Level {
    std::size_t first;
    int row, col;
  };
  std::vector<Level> cascade{{0, row, col}};
  while (!cascade.empty()) {
    // A copy, because push_back below may move the elements of cascade.
    const Level lv = cascade.back();
    std::vector<std::size_t> chain;
    for (std::size_t i = lv.first; i < menu.count();) {
      chain.push_back(i);
      const std::uint32_t next = get32(menu.entry(i) + 32);
      // A link of 0 ends the list, and one that is not a whole number of entries is treated the
      // same. Every other link moves i forward, so the walk ends even on a damaged file.
      if (next == 0 || next % kMenuEntryBytes != 0) break;
      i += next / kMenuEntryBytes;
    }
    ChoiceHeader h;
    h.row = lv.row, h.col = lv.col;
    // A long menu scrolls inside the rows left below its top.
    const int rows_left = screen::screen().rows - std::max(0, lv.row);
    // With 25 rows and a top at row 20, five rows are left; four entries need 4 + 2 = 6, so the
    // height is set to 5. It never goes below 3.
    if (static_cast<int>(chain.size()) + 2 > rows_left) h.height = std::max(3, rows_left);
    h.search = true;
    const ChoiceResult r = choose_from_list(h, static_cast<int>(chain.size()), [&](int k) {
      return shown_text(menu.text_at(get32(menu.entry(chain[static_cast<std::size_t>(k)]) + 0)));
    });
    out.key = r.key;
    // Leaving a list goes back to the one it was opened from. Leaving the first one empties the
    // cascade, and the result has only the key set.
    if (r.chosen == 0) {
      cascade.pop_back();
      continue;
    }
    const std::size_t i = chain[static_cast<std::size_t>(r.chosen - 1)];
    // Fetched only after the list has closed, because the callback above also calls entry() and
    // may reuse the same buffer. text_at does not touch it, so e stays valid to the end of this
    // pass.
    const unsigned char* e = menu.entry(i);
    const std::uint32_t sub = get32(e + 36);
    // A submenu link outside the entries is ignored, and the item is then taken as a plain choice.
    if (sub != 0 && sub % kMenuEntryBytes == 0 && i + sub / kMenuEntryBytes < menu.count()) {
      // The submenu opens beside the chosen line: choice 3 in a list at row 2, column 5 opens it
      // at row 5, column 9.
      cascade.push_back({i + sub / kMenuEntryBytes, lv.row + r.chosen, lv.col + 4});
      continue;
    }
    out.chosen = true;
    out.text = shown_text(menu.text_at(get32(e + 0)));
    out.value = menu.text_at(get32(e + 4));
    return out;
  }
  return out;
}

}  // namespace telun::ui
