// file_modules.cpp — `%pip` (file operations, one per parameter line) and `%spr` (nothing).
#include "data/modules/data_modules.h"
#include "data/modules/module_runner.h"
#include "lang/value/system_vars.h"
#include "lib/pip_files.h"
#include "lib/shell_words.h"

namespace telun::data::modules {
namespace {

// Each line is one operation ("b=a", "a /de", "a /li", "b=a /re") until an empty one;
// $exstat is the number of files handled.
void pip_module(ModuleCall& call) {
  std::int64_t files = 0;
  while (auto line = call.params.next(9)) {
    if (line->find_first_not_of(' ') == std::string::npos) break;
    files += lang::run_pip_files(*line, lang::list_to_screen);
  }
  lang::set_system_int(lang::sv_exstat, files);
}

void no_operation(ModuleCall&) {}

constexpr ModuleEntry kModules[] = {
    {27, pip_module},
    {35, no_operation},
};

}  // namespace

void open_file_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
