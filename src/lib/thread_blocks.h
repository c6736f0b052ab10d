// thread_blocks.h — thread blocks (.begin_thr ... .end_thr, joined by .wait_thr), the
// asynchronous module commands (atri( ...), .ifnth, and the wait at the end of the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lang/vm/registry.h"

namespace telun::lang::threads {

// Whether the main program is collecting a thread block: module calls, .wait_thr, `;` lines
// and .testfile lines go into the collection file instead of running.
bool collecting_block();
// Writes one line (internal text, without its line end) into the collection file.
void collect_line(std::string_view line);
// A collected statement: its keyword's first spelling and its arguments.
std::string collected_text(int cls, int code, std::string_view arguments);

// The host paths of the thread files: the collection file, a worker slot's parameter file,
// the history file.
std::string collection_file();
std::string parameter_file(int slot);
std::string history_file();

// The lines of a text file without their line ends (none when it cannot be read).
std::vector<std::string> file_lines(const std::string& host_path);

// Joins the asynchronous modules started and not joined yet; false when there are none.
// $filerr is 1 when one of them ended with a run-time error, else 0.
bool join_async_modules();

// Waits until every slot has finished (the end of the run).
void wait_at_end_of_run();

Tables thread_block_tables();
Tables async_module_tables();

}  // namespace telun::lang::threads
