// function_keys.h — the function-key settings file ("setfun5", "setfun44", "setfun4").
#pragma once

#include <string_view>

#include "shell/config.h"

namespace telun::shell {

// Parses sections "edi", "vst", "ded", "erad", "menu", "gird": a section name and its key
// codes, ended by '/'. "vst" keeps at most 21 codes, "ded" 4, "gird" 40. Unknown names and
// stray text are skipped.
void parse_function_keys(std::string_view text, FunctionKeySettings& out);

// Reads the first settings file found along the search path; false when there is none
// (the built-in defaults then stay).
bool load_function_keys(RunConfig& config);

}  // namespace telun::shell
