// statement_args.cpp — reading commands' arguments.
#include "lang/vm/statement_args.h"

#include "lang/vm/builtin_args.h"
#include "lang/value/expr_value.h"
#include "lang/compile/statement_text.h"
#include "shell/run_error.h"

namespace telun::lang {

// Reads a command's required whole-number argument: an empty rest or a `;` raises kErrBadArguments
// before eval_number runs, otherwise pos moves past the expression.
std::int64_t integer_at(std::string_view text, std::size_t& pos) {
  skip_blanks(text, pos);
  if (pos >= text.size() || text[pos] == ';') raise_error(kErrBadArguments);
  return integer_part(eval_number(text, pos));
}

}  // namespace telun::lang
