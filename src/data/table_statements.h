// table_statements.h — the statements of table access, registered in one place.
#pragma once

namespace telun::data {

// Registers the table statements (class 13), their short forms (class 20) and .newrda/.oldrda.
void register_table_statements();

}  // namespace telun::data
