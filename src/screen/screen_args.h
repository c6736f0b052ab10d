// screen_args.h — reading the arguments of the screen and window statements.
#pragma once

#include <string>

#include "lang/value/expr_value.h"
#include "lang/vm/interpreter.h"
#include "screen/commands.h"

namespace telun::lang {

// A number expression (its integer part) or a string expression, blanks before it skipped.
int number_arg(Statement& st, unsigned stop = stop_default);
std::string string_arg(Statement& st, unsigned stop = stop_default);
// A `,` between arguments (blanks around it allowed): true and passed over when there is one.
bool comma(Statement& st);
// Whether another argument follows: a `,`, or (for blank-separated forms) anything but the
// end of the statement.
bool more(Statement& st);
// The `)` that ends a parenthesised statement; error 23 when it is missing.
void close_paren(Statement& st);
// An optional window number, then `)`; -1 when there is none.
int window_arg(Statement& st);
// top,left of a parenthesised window statement, and top,left,height,width.
void position_args(Statement& st, int& top, int& left);
void window_rect_args(Statement& st, screen::OknoArgs& a);
// The arguments of .okno( and .subwin(: top,left,height,width[,attr[,frame[,title[,flags[,footer]]]]]).
screen::OknoArgs okno_args(Statement& st, int default_frame = 2);

}  // namespace telun::lang
