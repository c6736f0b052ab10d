// function_keys.cpp — reading the key settings sections.
#include "shell/function_keys.h"

#include <cctype>
#include <cstdlib>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::shell {
namespace {

// Turns the text of a key settings file into lists of codes by section name. load_function_keys
// looks for a readable file and passes its text to parse_function_keys, which picks sections with
// known_section and cuts their lists with section_limit. The result lands in config.function_keys,
// and without a file that stays untouched.
std::size_t section_limit(const std::string& name) {
  if (name == "vst") return 21;
  if (name == "ded") return 4;
  if (name == "gird") return 40;
  return 1000;
}

bool known_section(const std::string& name) {
  for (const char* s : {"edi", "vst", "ded", "erad", "menu", "gird"})
    if (name == s) return true;
  return false;
}

}  // namespace

void parse_function_keys(std::string_view text, FunctionKeySettings& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::string name;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
    // The codes of an unknown section need no skipping here: the outer loop steps over everything
    // up to the next letter.
    if (!known_section(name)) continue;
    std::vector<int> codes;
    // Only '/' closes a section. Letters before it are stray text, so a name that follows an
    // unclosed section is not recognised.
    while (i < text.size() && text[i] != '/') {
      if (std::isdigit(static_cast<unsigned char>(text[i]))) {
        const long v = std::strtol(text.data() + i, nullptr, 10);
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // Codes over the limit are still read past, so the position stays right: "ded 1 2 3 4 5/"
        // keeps 1 to 4.
        if (codes.size() < section_limit(name)) codes.push_back(static_cast<int>(v));
      } else {
        ++i;
      }
    }
    if (i < text.size()) ++i;  // the '/'
    // A section that occurs twice keeps the codes of its last occurrence.
    out.sections[name] = std::move(codes);
  }
}

bool load_function_keys(RunConfig& config) {
  // The name outranks the directory: "setfun5" in the last directory is taken before "setfun44" in
  // the first.
  for (const char* name : {"setfun5", "setfun44", "setfun4"}) {
    for (const std::string& dir : search_directories()) {
      const std::string path = os::host_path(os::internal_to_utf8(dir + name));
      std::string text;
      if (!os::is_directory(path) && os::read_file(path, text)) {
        config.function_keys.from_file = true;
        config.function_keys.file = path;
        parse_function_keys(text, config.function_keys);
        return true;
      }
    }
  }
  return false;
}

}  // namespace telun::shell
