// libraries.h — named bodies that a `##NAME` line runs: the members of the open library
// (.lib / .rmlib) and the macros defined by .macro ... .end_macro.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telun::lang {

// Replaces the open library by the text of a library file (members start at "##NAME" lines).
void set_library(std::string text);
void close_library_file();
bool library_is_open();

// Defines (or replaces) a macro; names compare ignoring case.
void define_macro(std::string_view name, std::string body);
void clear_macros();

// The body of a macro of that name, else of a library member; nullopt when neither exists.
std::optional<std::string> find_member(std::string_view name);

}  // namespace telun::lang
