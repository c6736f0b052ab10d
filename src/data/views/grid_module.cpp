// grid_module.cpp — `%grd` and the browser's key statements opened for the statement machine.
#include "data/views/grid_module.h"

#include "data/views/grid_browser.h"
#include "data/views/grid_keys.h"
#include "lang/compile/keywords.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/registry.h"

namespace telun::data::views {
namespace {

// The module's parameter lines: the text lines after the call up to the line of `%`.
std::vector<std::string> parameter_lines(lang::Interpreter& it) {
  std::vector<std::string> lines;
  lang::ProgramLevel& level = it.level();
  lang::Program& program = it.program();
  while (program.has_line(level.next_line)) {
    const lang::TokenisedLine& l = program.line(level.next_line).line;
    ++level.next_line;
    if (l.kind == lang::LineKind::command && l.cls == 0 && l.code == lang::kPercentLine) break;
    lines.push_back(l.kind == lang::LineKind::empty ? std::string() : l.args);
  }
  return lines;
}

lang::Outcome stmt_grd(lang::Interpreter& it, lang::Statement&) {
  run_grid(grid_call_of(parameter_lines(it)));
  return lang::Outcome::next;
}

constexpr lang::StatementEntry kStatements[] = {{lang::Kw::call_grd, stmt_grd}};
const lang::Tables kGridModuleTables{.statements = kStatements};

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
  lang::open_tables(kGridModuleTables);
}

}  // namespace telun::data::views
