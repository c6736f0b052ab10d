// table_settings.cpp — the one instance of the table layer's settings.
#include "data/table_settings.h"

namespace telun::data {

TableSettings& settings() {
  static TableSettings instance;
  return instance;
}

}  // namespace telun::data
