// form_statements.h — `_vstbegin`, `_vst` and `_vstclose`: record forms defined and run by
// programs.
#pragma once

namespace telun::data::views {

void open_form_statements();

}  // namespace telun::data::views
