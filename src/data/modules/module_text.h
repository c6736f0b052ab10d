// module_text.h — the small text helpers of the relation modules: blanks trimmed, names
// folded to lower case without accents as structures compare them.
#pragma once

#include <string>
#include <string_view>

#include "lang/value/letters.h"

namespace telun::data::modules {

// Shown, with the name, for a field a relation or field list names that its structure lacks.
inline constexpr std::string_view kMissingField = "Pozor! polozka v RDF neexistuje!";

inline std::string trim_text(std::string_view s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(" \t\r") - a + 1));
}

inline std::string fold_text(std::string_view s) {
  std::string out;
  for (const char c : s) out.push_back(static_cast<char>(lang::fold_base_lower(static_cast<unsigned char>(c))));
  return out;
}

}  // namespace telun::data::modules
