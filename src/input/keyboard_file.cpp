// keyboard_file.cpp — parsing keyboard files and choosing the active one.
#include "input/keyboard_file.h"

#include <charconv>

#include "platform/os/files.h"

namespace telun::input {
namespace {

// A decimal code between < and > at `pos` (at the '<'); nullopt without the '>'.
std::optional<unsigned> bracketed_code(std::string_view line, std::size_t& pos) {
  // The search starts behind the '<', and pos moves only on success, to the character after the
  // '>', so the caller can go on reading from there.
  const std::size_t close = line.find('>', pos + 1);
  if (close == std::string_view::npos) return std::nullopt;
  unsigned v = 0;
  const auto* first = line.data() + pos + 1;
  const auto* last = line.data() + close;
  const auto r = std::from_chars(first, last, v);
  // The number must fill the brackets: "<12a>" stops at the a and fails, and "<>" fails because
  // nothing lies between first and last.
  if (r.ptr != last || first == last) return std::nullopt;
  pos = close + 1;
  return v;
}

}  // namespace

bool KeyboardFile::parse(std::string_view text) {
  // Clearing the form makes every key read as "no text" until its line is met. A parse that fails
  // midway leaves the entries stored so far, so the result counts only after true.
  form_.fill(0);
  texts_used_ = 0;
  // Texts begin right behind the table, at 512 * 2 = 1024. No text can therefore have offset 0,
  // which is what lets 0 mean "none".
  std::size_t at = kEntries * 2;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::size_t pos = 0;
    unsigned key = static_cast<unsigned char>(line[0]);
    // A '<' followed by a blank is the key '<' itself, so "< x" gives that key the text x, while
    // "<315> x" names a code.
    if (line[0] == '<' && line.size() > 1 && line[1] != ' ') {
      const auto code = bracketed_code(line, pos);
      if (!code) return false;
      key = *code;
    } else {
      pos = 1;
    }
    if (key >= kEntries || pos >= line.size() || line[pos] != ' ') return false;
    ++pos;
    std::string entry;
    while (pos < line.size()) {
      // In the text only a '<' with a digit behind it opens a code. Another '<' is kept as a
      // character, provided a '>' follows somewhere in the line.
      if (line[pos] == '<' && pos + 1 < line.size() && line[pos + 1] >= '0' && line[pos + 1] <= '9') {
        const auto code = bracketed_code(line, pos);
        if (!code) return false;
        // A high code takes two bytes: <315> becomes 0 and 59.
        if (*code > 256) {
          entry += '\0';
          entry += static_cast<char>(*code - 256);
        } else {
          entry += static_cast<char>(*code);
        }
        continue;
      }
      if (line[pos] == '<' && line.find('>', pos) == std::string_view::npos) return false;
      entry += line[pos++];
    }
    // The length has to fit its single byte. The limit counts length bytes too, so the form is
    // filled to 1024 + 3974 = 4998 at most, inside its 10000 bytes.
    if (entry.size() > 255 || texts_used_ + 1 + entry.size() > kTextLimit) return false;
    // Offsets are stored low byte first, as text_of reads them: 1024 becomes 0, 4. A second line
    // for the same key redirects its entry to the new text, but the old text still counts toward
    // the limit.
    form_[key * 2] = static_cast<std::uint8_t>(at & 0xFF);
    form_[key * 2 + 1] = static_cast<std::uint8_t>(at >> 8);
    form_[at] = static_cast<std::uint8_t>(entry.size());
    for (std::size_t i = 0; i < entry.size(); ++i) form_[at + 1 + i] = static_cast<std::uint8_t>(entry[i]);
    at += 1 + entry.size();
    texts_used_ += 1 + entry.size();
  }
  return true;
}

std::optional<std::string_view> KeyboardFile::text_of(std::uint32_t key) const {
  if (key >= kEntries) return std::nullopt;
  const std::size_t at = form_[key * 2] | (form_[key * 2 + 1] << 8);
  if (at == 0) return std::nullopt;
  // The view points into form_, so it must not outlive this object or the next parse.
  return std::string_view(reinterpret_cast<const char*>(form_.data()) + at + 1, form_[at]);
}

Keyboards& keyboards() {
  static Keyboards k;
  return k;
}

char Keyboards::cycle() {
  static constexpr char kLetters[] = "CSN";
  // The third step comes back to the active slot, so a sole loaded file is chosen again. With
  // active at -1 the first slot tried is (-1 + 1 + 3) % 3 = 0.
  for (int step = 1; step <= 3; ++step) {
    const int next = (active + step + 3) % 3;
    if (loaded[next]) {
      active = next;
      return kLetters[next];
    }
  }
  return 'A';
}

int load_keyboard_file(const std::string& path) {
  std::string name = path;
  const std::size_t slash = name.find_last_of('/');
  // The dot is looked for only behind the last slash, so a dot in a directory name does not
  // suppress the extension.
  if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) name += ".kla";
  std::string text;
  KeyboardFile file;
  // Parsing goes into a local object, so a failed load leaves the active keyboard as it was.
  if (!os::read_file(name, text) || !file.parse(text)) return -1;
  Keyboards& k = keyboards();
  const int slot = k.active >= 0 ? k.active : 0;
  k.files[slot] = file;
  k.loaded[slot] = true;
  k.active = slot;
  return 0;
}

bool apply_keyboard_layout(std::string_view layout, int& variant) {
  // The language part: the last three hexadecimal digits of the name.
  const std::string_view lang = layout.size() >= 3 ? layout.substr(layout.size() - 3) : layout;
  auto is = [&](const char* id) {
    for (std::size_t i = 0; i < 3; ++i)
      if ((lang[i] | 0x20) != (id[i] | 0x20)) return false;
    return lang.size() == 3;
  };
  Keyboards& k = keyboards();
  const int before_active = k.active;
  const int before_variant = variant;
  // When the matching slot is not loaded, or the layout is another one, the active file stays.
  if (is("409") && k.loaded[0]) k.active = 0;
  else if (is("405") && k.loaded[1]) k.active = 1;
  else if (is("41B") && k.loaded[2]) k.active = 2;
  // The variant is set on every call, so going from 415 to 409 resets it to 0 and counts as a
  // change even if the active file stays.
  variant = is("415") ? 0x415 : is("40C") ? 0x40C : is("419") ? 0x419 : 0;
  return k.active != before_active || variant != before_variant;
}

}  // namespace telun::input
