// builtin_messages.h — the built-in message table: 285 numbered prompts and messages kept
// inside the run time ("Rvs? ", "Relace? ", "Tisknu ...", ...). Groups of `x` in a text are
// placeholders that the caller overwrites with digits or names.
#pragma once

#include <string>
#include <string_view>

namespace telun::shell {

inline constexpr int kBuiltinMessageCount = 285;

// Message n as UTF-8 ("" for a number the table leaves empty or outside 1..285).
std::string_view builtin_message_utf8(int n);
// Message n in the internal code page, as programs and the screen take text.
std::string builtin_message(int n);

}  // namespace telun::shell
