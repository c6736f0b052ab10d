// run_errors.h — the run-time error numbers of run_errors.inc as named constants
// (kErrFileNotFound, ...) and as a table.
#pragma once

namespace telun {

#define RUN_ERROR(name, number) inline constexpr int kErr##name = number;
#define RUN_ERROR_WITH_TEXT(name, number) RUN_ERROR(name, number)
#include "shell/run_errors.inc"
#undef RUN_ERROR
#undef RUN_ERROR_WITH_TEXT

struct RunErrorEntry {
  int number;
  const char* name;
  bool text_with_raise;  // the raise gives the text; the message file's line is empty
};

inline constexpr RunErrorEntry kRunErrors[] = {
#define RUN_ERROR(name, number) {number, #name, false},
#define RUN_ERROR_WITH_TEXT(name, number) {number, #name, true},
#include "shell/run_errors.inc"
#undef RUN_ERROR
#undef RUN_ERROR_WITH_TEXT
};

}  // namespace telun
