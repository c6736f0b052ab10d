// data_modules.h — opens the module runner and every module family of this folder.
#pragma once

namespace telun::data::modules {

void open_file_modules();  // %pip, %spr
void open_sort_modules();  // %tri
void open_csv_modules();   // %csv
void open_sum_modules();   // %sum
void open_ari_modules();   // %ari

// The runner's statements and every family's modules; called once at start-up.
void open_data_modules();

}  // namespace telun::data::modules
