// error_of.h — the run-time error number a call raises (0 when none), for the unit tests
// of every folder.
#pragma once

#include "shell/run_error.h"

namespace telun::test {

template <class F>
int error_of(F&& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace telun::test
