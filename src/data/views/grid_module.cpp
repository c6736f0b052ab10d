// grid_module.cpp — `%grd` for the module runner, and the browser's key statements.
#include "data/views/grid_module.h"

#include "data/modules/module_runner.h"
#include "data/views/grid_browser.h"
#include "data/views/grid_keys.h"
#include "platform/os/text.h"

namespace telun::data::views {
namespace {

constexpr int kGridModuleCode = 34;

// The option line, the table-and-layout line and, when the options ask for it, the heading.
void grid_module(modules::ModuleCall& call) {
  std::vector<std::string> lines;
  const auto options = call.params.next_text(os::utf8_to_internal("Volby GRD? "));
  if (!options) return;
  lines.push_back(*options);
  const auto target = call.params.next_text(os::utf8_to_internal("Tabulka, formulář? "));
  if (!target || target->find_first_not_of(' ') == std::string::npos) return;
  lines.push_back(*target);
  if (parse_grid_options(lines[0]).wants_heading())
    if (const auto heading = call.params.next_text(os::utf8_to_internal("Nadpis? "))) lines.push_back(*heading);
  run_grid(grid_call_of(lines));
}

constexpr modules::ModuleEntry kModules[] = {{kGridModuleCode, grid_module}};

}  // namespace

GridCall grid_call_of(const std::vector<std::string>& lines) {
  GridCall call;
  call.options = parse_grid_options(lines.empty() ? std::string_view{} : std::string_view(lines[0]));
  if (lines.size() > 1) call.target = parse_grid_target(lines[1]);
  if (call.options.wants_heading() && lines.size() > 2) call.heading = lines[2];
  return call;
}

void open_grid_browser() {
  register_grid_key_statements();
  modules::register_modules(kModules);
}

}  // namespace telun::data::views
