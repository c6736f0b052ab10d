// compile_tool.h — the shared body of the tlcmp and trtxt commands.
#pragma once

namespace telun::app {

enum class CompileTool { tlcmp, trtxt };

// The listing goes to standard output; returns 0 when every file compiled without
// errors, 1 otherwise, 2 for a usage error.
int compile_tool_main(CompileTool tool, int argc, char** argv);

}  // namespace telun::app
