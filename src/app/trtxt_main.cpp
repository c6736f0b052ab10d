// trtxt_main.cpp — the message-file compiler as a command of its own: trtxt TEXTFILE[,OUTPUT].
#include "app/compile_tool.h"

int main(int argc, char** argv) { return telun::app::compile_tool_main(telun::app::CompileTool::trtxt, argc, argv); }
