// run_error.cpp — the throw behind raise_error().
#include "shell/run_error.h"

namespace telun {

void raise_error(int number, std::string detail) { throw RunError{number, std::move(detail)}; }

}  // namespace telun
