// data_modules.h — opens the module runner and every module family of this folder.
#pragma once

namespace telun::data::modules {

void open_file_modules();  // %pip, %spr

// The runner's statements and every family's modules; called once at start-up.
void open_data_modules();

}  // namespace telun::data::modules
