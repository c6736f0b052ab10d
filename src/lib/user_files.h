// user_files.h — the numbered text files of a program (.open, .opena, .openr, .read, .write,
// .close, .testfile; UTF-8 and UTF-16 variants).
#pragma once

#include <string>
#include <string_view>

namespace telun::lang {

inline constexpr int kUserFiles = 25;

// Closes (flushing) the text and binary files opened by a program level or deeper, or every
// file for level -1.
void close_user_files_of_level(int level);

}  // namespace telun::lang
