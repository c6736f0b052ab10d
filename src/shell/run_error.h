// run_error.h — how any part of the run time raises a numbered run-time error.
//
// raise_error() throws RunError; the statement loop of the interpreter is the recovery
// point that catches it, honours the .onerr trap, writes the error log and shows the
// report (numbers and texts: the message file "chb."). Code outside a running program
// (start-up, unit tests, tools) catches RunError itself. The numbers: shell/run_errors.inc.
#pragma once

#include <string>

#include "shell/run_errors.h"

namespace telun {

struct RunError {
  int number = 0;
  std::string detail;  // optional context (a name, a line) shown after the message text
};

[[noreturn]] void raise_error(int number, std::string detail = {});

}  // namespace telun
