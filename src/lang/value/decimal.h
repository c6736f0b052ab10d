// decimal.h — exact arithmetic on the working form of numbers (scaled decimals with up to
// 36 digits, wider intermediate products and quotients), and doubles where a double takes part.
//
// Every result is checked against the capacity of the number format; a result that does not
// fit raises run-time error 94 (overflow) with the operation's message text. No scaled
// result goes through a double. In floating-point mode (number_format().floating) every
// operation gives a double.
#pragma once

#include "lang/value/number.h"

namespace telun::lang {

// Run-time error 94 with the message of the operation ('+', '-', '*' or '/').
[[noreturn]] void raise_overflow(char operation);

Num add(const Num& a, const Num& b);
Num subtract(const Num& a, const Num& b);
// The exact product carries the sum of both places; places are dropped (by the rescaling
// rule) only when the exact product would not fit.
Num multiply(const Num& a, const Num& b);
// The quotient carries max(places of a, places of b, min_places); truncated toward zero, or
// rounded half away from zero when number_settings().rounding is on. Division by zero gives
// 0 for a zero dividend and the format's "all nines" value otherwise.
Num divide(const Num& a, const Num& b, int min_places = 0);
// The integer quotient of two scaled values (b not zero), truncated toward zero whatever
// the rounding switch and the floating-point mode say.
Num truncated_quotient(const Num& a, const Num& b);
Num negate(const Num& a);
// Brings a value to the given places: more places are exact, fewer follow the rounding switch.
Num rescale(const Num& a, int places);
// -1, 0, 1 by value (mixed kinds compare as doubles).
int compare(const Num& a, const Num& b);

}  // namespace telun::lang
