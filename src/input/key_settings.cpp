// key_settings.cpp — defaults of the key lists and the settings file sections.
#include "input/key_settings.h"

#include <map>
#include <string>

namespace telun::input {
namespace {

// Keeps one list of key codes per tool section, where the position in the list selects the action
// and the value is the key bound to it. The fixed table in sections() supplies sizes and defaults;
// current() holds the live copy that lookups read and set_key_setting changes.
// install_key_settings rebuilds that copy from the defaults, so it has to run before single
// entries are set, or they are lost.
struct Section {
  const char* name;
  std::size_t first_from_file;  // the position the file's first code fills
  // Shorter defaults are padded with 0: "gird" names 27 codes for 40 positions, so 27..39 start
  // unbound.
  std::size_t size;
  std::vector<int> defaults;
};

const std::vector<Section>& sections() {
  static const std::vector<Section> s = {
      {"edi", 0, 96, {270, 376, 377, 378, 379, 380, 381, 286, 304, 293, 280, 279, 291, 276, 288, 289, 12, 294, 331, 333,
                      327, 335, 336, 328, 337, 329, 388, 374, 375, 373, 315, 350, 361, 362, 5, 356, 365, 290, 273, 275,
                      322, 15, 24, 22, 281, 300, 26, 27, 274, 305, 287, 301, 127, 366, 367, 8, 13, 339, 277, 303,
                      302, 11, 20, 14, 21, 25, 316, 317, 318, 319, 320, 321, 364, 363, 338, 371, 372, 389, 272, 292,
                      306, 408, 416, 397, 401, 278, 402, 4, 17, 6, 9, 10, 7, 406, 400, 398}},
      {"vst", 10, 31, {329, 337, 338, 339, 336, 333, 318, 27, 316, 328, 13, 315, 9, 401, 397, 373, 432, 431, 388, 374,
                       402, 340, 433, 271, 328, 336, 0, 333, 331, 333, 0}},
      {"ded", 12, 18, {329, 337, 331, 333, 333, 328, 336, 338, 343, 27, 339, 13, 434, 435, 388, 374, 1, 256}},
      {"erad", 0, 33, {331, 333, 327, 335, 328, 336, 9, 27, 329, 337, 388, 374, 13, 11, 339, 8, 403,
                       338, 317, 318, 319, 320, 315, 350, 21, 3, 15, 24, 22, 289, 294, 304, 293}},
      {"menu", 0, 20, {328, 336, 329, 337, 388, 374, 327, 335, 331, 333, 13, 27, 338, 276, 278, 20, 436, 21, 437, 24}},
      {"gird", 0, 40, {328, 336, 338, 339, 331, 333, 318, 27, 319, 9, 315, 329, 337, 388, 374, 327, 335, 375, 373, 321,
                       356, 366, 276, 278, 20, 21, 316}},
  };
  return s;
}

// The transparent comparison lets find take a string_view without building a string.
std::map<std::string, std::vector<int>, std::less<>>& current() {
  static std::map<std::string, std::vector<int>, std::less<>> m = [] {
    std::map<std::string, std::vector<int>, std::less<>> init;
    for (const Section& s : sections()) {
      std::vector<int> list = s.defaults;
      list.resize(s.size, 0);
      init[s.name] = list;
    }
    return init;
  }();
  return m;
}

}  // namespace

// The reference is to the live list, so later changes show through it.
const std::vector<int>& key_settings(std::string_view section) {
  static const std::vector<int> none;
  const auto it = current().find(section);
  return it == current().end() ? none : it->second;
}

std::optional<std::size_t> key_setting_position(std::string_view section, std::uint32_t key) {
  const std::vector<int>& list = key_settings(section);
  // The first match wins: in "ded" 333 stands at positions 3 and 4, and 3 is returned. Key 0 finds
  // nothing.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] != 0 && static_cast<std::uint32_t>(list[i]) == key) return i;
  return std::nullopt;
}

bool set_key_setting(std::string_view section, std::size_t position, int code) {
  const auto it = current().find(section);
  if (it == current().end() || position >= it->second.size()) return false;
  it->second[position] = code;
  return true;
}

void install_key_settings(const shell::FunctionKeySettings& file) {
  for (const Section& s : sections()) {
    std::vector<int> list = s.defaults;
    list.resize(s.size, 0);
    const auto it = file.sections.find(s.name);
    if (it != file.sections.end())
      for (std::size_t i = 0; i < it->second.size() && s.first_from_file + i < list.size(); ++i)
        list[s.first_from_file + i] = it->second[i];
    current()[s.name] = list;
  }
  if (!file.from_file) {
    std::vector<int>& vst = current()["vst"];
    // Positions 9, 4 and 5 lie below the first one a file can fill, so they still hold defaults
    // here: 24, 25 and 27 become 328, 336 and 333.
    vst[24] = vst[9];
    vst[25] = vst[4];
    vst[26] = 0;
    vst[27] = vst[5];
    vst[28] = 331;
    vst[29] = 333;
  }
}

}  // namespace telun::input
