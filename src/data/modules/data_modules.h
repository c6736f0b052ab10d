// data_modules.h — opens the module runner and every module family of this folder.
#pragma once

namespace telun::data::modules {

void open_file_modules();  // %pip, %spr
void open_sort_modules();  // %tri
void open_csv_modules();   // %csv
void open_sum_modules();   // %sum
void open_ari_modules();   // %ari
void open_select_modules();  // %zuz, %cmt, %pro
void open_info_modules();    // %inf, %dat, %inv, %tst
void open_text_modules();    // %kon, %vsd, %lst, %typ
void open_edit_modules();    // %edd, %edk, %akk
void open_table_modules();   // %sje, %spo, %vsk, %vss, %cob, %cpo

// The runner's statements and every family's modules; called once at start-up.
void open_data_modules();

}  // namespace telun::data::modules
