// field_statements.h — .asks( and .askn(: a variable edited in a line field at a place.
#pragma once

namespace telun::ui {

void register_field_statements();

}  // namespace telun::ui
