// data_modules.cpp — the one list of this folder's module families.
#include "data/modules/data_modules.h"

#include "data/modules/module_runner.h"

namespace telun::data::modules {
namespace {

constexpr void (*kFamilies[])() = {
    open_file_modules,
    open_sort_modules,
    open_csv_modules,
    open_sum_modules,
    open_ari_modules,
    open_select_modules,
    open_info_modules,
    open_text_modules,
    open_edit_modules,
    open_table_modules,
};

}  // namespace

void open_data_modules() {
  open_module_runner();
  for (const auto open : kFamilies) open();
}

}  // namespace telun::data::modules
