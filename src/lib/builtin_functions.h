// builtin_functions.h — the implementations of the built-in functions and their table by name.
#pragma once

#include "lang/vm/registry.h"

namespace telun::lang {

// Implementations, one per function (builtins_*.cpp, calendar_days.cpp).
Value fn_dn(BuiltinArgs& args);
Value fn_pr(BuiltinArgs& args);
Value fn_ne(BuiltinArgs& args);
Value fn_ps(BuiltinArgs& args);
Value fn_sv(BuiltinArgs& args);
Value fn_cf(BuiltinArgs& args);
// Changes only the day of a date-and-time value, so its time of day stays; any other number is
// taken as a day number by its integer part.
Value fn_ad(BuiltinArgs& args);
Value fn_e0(BuiltinArgs& args);
Value fn_pd(BuiltinArgs& args);
Value fn_de(BuiltinArgs& args);
Value fn_me(BuiltinArgs& args);
Value fn_ro(BuiltinArgs& args);
// Counts every month as 31 days: (month - 1) * 31 + day - 1, so 1 March gives 62 in a leap year as
// well.
Value fn_dr(BuiltinArgs& args);
Value fn_e1(BuiltinArgs& args);
Value fn_cd(BuiltinArgs& args);
Value fn_pw(BuiltinArgs& args);
Value fn_pa(BuiltinArgs& args);
Value fn_cu(BuiltinArgs& args);
Value fn_ce(BuiltinArgs& args);
Value fn_rp(BuiltinArgs& args);
Value fn_lo(BuiltinArgs& args);
Value fn_up(BuiltinArgs& args);
Value fn_ed(BuiltinArgs& args);
Value fn_eo(BuiltinArgs& args);
Value fn_t0(BuiltinArgs& args);
Value fn_t1(BuiltinArgs& args);
Value fn_t2(BuiltinArgs& args);
Value fn_t3(BuiltinArgs& args);
Value fn_dv(BuiltinArgs& args);
// Two date-and-time values give their difference in tenths of a second. Otherwise both are read as
// hhmm and a negative difference wraps past midnight: 2350 to 10 is 20, in minutes if both are
// times of day, else in hours as 0.33.
Value fn_ti(BuiltinArgs& args);
// A text that holds no valid date in the chosen layout gives 0 instead of an error; io does the
// same.
Value fn_id(BuiltinArgs& args);
Value fn_io(BuiltinArgs& args);
Value fn_do(BuiltinArgs& args);
Value fn_od(BuiltinArgs& args);
Value fn_t4(BuiltinArgs& args);
Value fn_t5(BuiltinArgs& args);
Value fn_se(BuiltinArgs& args);
// The two dates may come in either order; the weekday must be 1 to 7.
Value fn_dt(BuiltinArgs& args);
Value fn_sqrt(BuiltinArgs& args);
Value fn_sin(BuiltinArgs& args);
Value fn_cos(BuiltinArgs& args);
Value fn_tan(BuiltinArgs& args);
Value fn_asin(BuiltinArgs& args);
Value fn_acos(BuiltinArgs& args);
Value fn_atan(BuiltinArgs& args);
Value fn_sinh(BuiltinArgs& args);
Value fn_cosh(BuiltinArgs& args);
Value fn_tanh(BuiltinArgs& args);
Value fn_exp(BuiltinArgs& args);
Value fn_ln(BuiltinArgs& args);
Value fn_log(BuiltinArgs& args);
Value fn_pow(BuiltinArgs& args);
Value fn_abs(BuiltinArgs& args);
Value fn_col(BuiltinArgs& args);
Value fn_frpa(BuiltinArgs& args);
Value fn_topa(BuiltinArgs& args);
Value fn_and(BuiltinArgs& args);
Value fn_ior(BuiltinArgs& args);
Value fn_unavailable(BuiltinArgs& args);
Value fn_conv(BuiltinArgs& args);
Value fn_strl(BuiltinArgs& args);
Value fn_numb(BuiltinArgs& args);
Value fn_char(BuiltinArgs& args);
// The remainder is shifted to stay positive, so month number -1 is month 12; oro rounds down to
// match and puts it in the year before the base year.
Value fn_ome(BuiltinArgs& args);
Value fn_oro(BuiltinArgs& args);
// Does not check that the date exists; three zeros give the empty date 0.
Value fn_dmr(BuiltinArgs& args);
Value fn_mr(BuiltinArgs& args);
Value fn_xor(BuiltinArgs& args);
Value fn_dati(BuiltinArgs& args);
Value fn_sgn(BuiltinArgs& args);
Value fn_smem(BuiltinArgs& args);
Value fn_atps(BuiltinArgs& args);
Value fn_atpn(BuiltinArgs& args);
Value fn_hkey(BuiltinArgs& args);
Value fn_dtpr(BuiltinArgs& args);
Value fn_brv(BuiltinArgs& args);
Value fn_key(BuiltinArgs& args);
Value fn_prnt(BuiltinArgs& args);
Value fn_t0r(BuiltinArgs& args);
Value fn_t1r(BuiltinArgs& args);
Value fn_t2r(BuiltinArgs& args);
Value fn_t3r(BuiltinArgs& args);
Value fn_t4r(BuiltinArgs& args);
Value fn_t5r(BuiltinArgs& args);
Value fn_call(BuiltinArgs& args);
// Adds tenths of a second; a negative total borrows a day, so the time part stays within 0 and one
// day.
Value fn_addt(BuiltinArgs& args);
Value fn_refr(BuiltinArgs& args);
Value fn_gsb(BuiltinArgs& args);
Value fn_dbg(BuiltinArgs& args);
Value fn_e2(BuiltinArgs& args);
Value fn_e3(BuiltinArgs& args);
Value fn_tyd(BuiltinArgs& args);
Value fn_dialog(BuiltinArgs& args);
Value fn_htm(BuiltinArgs& args);
Value fn_html(BuiltinArgs& args);
Value fn_uplo(BuiltinArgs& args);
Value fn_lnm(BuiltinArgs& args);
Value fn_rand(BuiltinArgs& args);
Value fn_zb(BuiltinArgs& args);
// The 64-bit forms of abs, sgn, dv (and dc) and zb.
extern const FastBuiltin kFastAbs, kFastSgn, kFastDv, kFastZb;
Value fn_txnb(BuiltinArgs& args);
Value fn_dadt(BuiltinArgs& args);
// Forwards to dv, so a change to dv changes both.
Value fn_dc(BuiltinArgs& args);
Value fn_cdpg(BuiltinArgs& args);
Value fn_hm(BuiltinArgs& args);
Value fn_sum(BuiltinArgs& args);

// The built-in functions by name.
Tables builtin_function_tables();

// Fills the function table with every implementation above.
void register_builtin_functions();

}  // namespace telun::lang
