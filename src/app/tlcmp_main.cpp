// tlcmp_main.cpp — the program compiler as a command of its own: tlcmp [/sr|/rt] SOURCE [TARGET].
#include "app/compile_tool.h"

int main(int argc, char** argv) { return telun::app::compile_tool_main(telun::app::CompileTool::tlcmp, argc, argv); }
