// Built-in functions evaluated through expressions at precision 4 and 8.
#include "builtins_fixture.h"

#include "lang/vm/builtin_args.h"
#include "lang/vm/builtin_table.h"
#include "platform/os/text.h"

namespace telun::lang::test {
namespace {

// Adds nothing to BuiltinTest; the name ties the TEST_P bodies to the instantiation at the end, so
// each body runs once per entry of kBuiltinPrecisions, with the hooks and settings saved before it
// and put back after it.
class Builtins : public BuiltinTest {};

// One table serves both precisions, so the expected strings must hold at p4 as well as at p8.
TEST_P(Builtins, NumericResults) {
  // The weights in the sgn case keep the three signs apart: -1 + 0 * 10 + 1 * 100 = 99. In
  // cf(123456, 3, 2) the last two digits are dropped and three of the rest kept, 1234 to 234; sign
  // and fraction do not count. Division cuts towards zero: dv(-17, 5) is -3 and zb(-17, 5) is -2,
  // which add up again as -3 * 5 - 2 = -17.
  const Case cases[] = {
      {"sin(90)", "1.000000000000000"},
      {"cos(180)", "-1.000000000000000"},
      {"tan(45)", "1.000000"},
      {"asin(1)", "90.000000"},
      {"atan(1)", "45.000000"},
      {"sqrt(2)", "1.414214"},
      {"exp(1)", "2.718282"},
      {"ln(1)", "0.000000"},
      {"log(1000)", "3.000000"},
      {"pow(2, 10)", "1024"},
      {"pow(1.5, 2)", "2.25"},
      {"pow(2, -2)", "0.250000"},
      {"pow(2, 0.5)", "1.414214"},
      {"pow(-2, 3)", "-8"},
      {"pw(2, 0.5, 3)", "1.414"},
      {"abs(-2.5)", "2.5"},
      {"sgn(-7)+sgn(0)*10+sgn(3)*100", "99"},
      {"cf(123456, 3, 2)", "234"},
      {"cf(-987.65, 2, 0)", "87"},
      {"dv(17, 5)", "3"},
      {"zb(17, 5)", "2"},
      {"dc(17, 5)", "3"},
      {"dv(-17, 5)", "-3"},
      {"zb(-17, 5)", "-2"},
      {"zb(7.5, 2)", "1.5"},
      {"and(12, 10)", "8"},
      {"ior(12, 10)", "14"},
      {"xor(12, 10)", "6"},
      {"hm(130)", "90"},
      {"col(7, 1)", "17"},
      {"col(15, 8)", "307"},
      {"rand(5, 5)", "5"},
      {"cu(3.789, 2)", "3.78"},
      {"rp(3.785, 2)", "3.79"},
      {"rp(-2.5, 0)", "-3"},
      {"ce(-3.7)", "-3"},
      {"strl(\"ab  \")", "2"},
      {"numb(\"A\")", "65"},
      {"txnb(\"1.234,50 Kc\")", "1234.50"},
      {"txnb(\"-12\")", "-12"},
      {"sqrtx(4)", "2.000000"},  // the first four characters decide
  };
  // The comparison is of text, so the number of decimals is part of each expectation: "1.000000"
  // would not match "1".
  expect_all(cases, value_text);
}

TEST_P(Builtins, RadianOption) {
  // The fixture resets the settings before and after each test, so the option does not reach the
  // degree cases above.
  builtin_settings().radian = true;
  EXPECT_EQ(value_text("sin(90)"), "0.893996663600558");
  // Shows that atan is already cut to six decimals before the multiplication: 0.785398 * 4 =
  // 3.141592, where full precision would round to 3.141593.
  EXPECT_EQ(value_text("atan(1)*4"), "3.141592");
}

TEST_P(Builtins, DateFunctions) {
  // Most dates are checked by a difference of 0, which keeps their inner numbers out of the table.
  // Month numbers count from January 1840 as 0: mr(3, 2024) is (2024 - 1840) * 12 + 2 = 2210. dn
  // counts both end days and turns negative when the first date is the later one. A comma before a
  // two-digit year picks the other century, so ".24" is 2024 and ",24" is 1924.
  const Case cases[] = {
      {"cd(0)", "5"},
      {"pd(0)", "0"},
      {"ad(dmr(28, 2, 2024), 1) - dmr(29, 2, 2024)", "0"},
      {"ad(dmr(28, 2, 2023), 1) - dmr(1, 3, 2023)", "0"},
      {"ad(dmr(1, 3, 2100), -1) - dmr(28, 2, 2100)", "0"},
      {"dmr(0, 0, 0)", "0"},
      {"de(dmr(15, 3, 2023))", "15"},
      {"me(dmr(15, 3, 2023))", "3"},
      {"ro(dmr(15, 3, 2023))", "2023"},
      {"dr(dmr(15, 3, 2023))", "76"},
      {"dmr(5, 6, 99) - dmr(5, 6, 1999)", "0"},
      {"dn(100, 100)", "1"},
      {"dn(dmr(10, 1, 2024), dmr(1, 1, 2024))", "-10"},
      {"dn(dmr(1, 2, 2024), dmr(1, 3, 2024))", "30"},
      {"dt(dmr(31, 1, 2024), dmr(1, 1, 2024), 1)", "5"},
      {"tyd(dmr(1, 1, 2021))", "53"},
      {"tyd(dmr(31, 12, 2024))", "1"},
      {"mr(3, 2024)", "2210"},
      {"mr(3, 99)", "1910"},
      {"ome(2210)", "3"},
      {"oro(2210)", "2024"},
      {"do(dmr(15, 3, 2024))", "2210"},
      {"do(dmr(15, 3, 1839))", "0"},
      {"od(2210) - dmr(1, 3, 2024)", "0"},
      {"id(\"28.02.24\", 0) - dmr(28, 2, 2024)", "0"},
      {"id(\"28.02.60\", 0) - dmr(28, 2, 1960)", "0"},
      {"id(\"28.02,60\", 0) - dmr(28, 2, 2060)", "0"},  // century marker
      {"id(\"28.02,24\", 0) - dmr(28, 2, 1924)", "0"},
      {"id(\"31.02.24\", 0)", "0"},
      {"id(\"15.13.2024\", 1)", "0"},
      {"id(\"150324\", 2) - dmr(15, 3, 2024)", "0"},
      {"id(\"240315\", 3) - dmr(15, 3, 2024)", "0"},
      {"id(\"2024-03-15\", 4) - dmr(15, 3, 2024)", "0"},
      {"io(\"15.03.2024\", 1)", "2210"},
      {"ti(830, 1015)", "1.75"},
      {"ti(2300, 100)", "2.00"},
      {"ti(dati(dmr(31, 12, 2023), 23, 0, 0, 0), addt(dati(dmr(31, 12, 2023), 23, 0, 0, 0), 36000))", "36000"},
      {"ro(dadt(addt(dati(dmr(31, 12, 2023), 23, 30, 0, 0), 18000)))", "2024"},
      {"de(addt(dati(dmr(1, 3, 2024), 0, 0, 0, 5), -6))", "29"},
      {"ti(dati(dmr(1, 1, 2024), 12, 0, 0, 0), ad(dati(dmr(1, 1, 2024), 12, 0, 0, 0), 1))", "864000"},
      {"frpa(topa(-5, 1), 1)", "-5"},
      {"frpa(topa(-70000, -2), -2)", "-70000"},
      {"frpa(topa(dmr(29, 2, 2024), 2), 2) - dmr(29, 2, 2024)", "0"},
      {"frpa(topa(-1.25, 3), 3)", "-1.250000"},
  };
  // Times with a date run in tenths of a second: one day more gives 864000, and 18000 added to
  // 23:30 is half an hour, which crosses into 2024. Clock times such as 830 and 1015 give hours
  // instead, 1.75 here, and 2300 to 100 passes midnight.
  expect_all(cases, value_text);
}

TEST_P(Builtins, TextFunctions) {
  // The byte for the letter is asked of unicode_to_internal, so the test does not fix the internal
  // character set.
  const std::string a_acute(1, static_cast<char>(os::unicode_to_internal(0xE1)));
  const std::string A_acute(1, static_cast<char>(os::unicode_to_internal(0xC1)));
  // The trailing blank is deliberate input: the results of up and html below must still end in it.
  variables().store_string("acc", a_acute + "bc ");
  // Positions count from 1 and 0 means not found; the forms ending in r search from the right but
  // still count from the left, so t3r("abcabc", "a") is 4. e1 sees trailing blanks and case ("A" -
  // "a" = 65 - 97 = -32), while e2 passes over the blanks and e0 over the case.
  const Case numbers[] = {
      {"e2(\"abc  \", \"abc\")", "0"},
      {"e1(\"abc  \", \"abc\")", "2"},
      {"e1(\"abd\", \"abc\")", "1"},
      {"e0(\"Abc\", \"aBC\")", "0"},
      {"e1(\"Abc\", \"abc\")", "-32"},
      {"e3(acc, \"ABC\")", "0"},
      {"e0(acc, \"ABC\")", "1"},
      {"t2(\"aab\", \"a\")", "3"},
      {"t2(\"aaa\", \"a\")", "0"},
      {"t3(\"xyz\", \"zy\")", "2"},
      {"t2r(\"abb\", \"b\")", "1"},
      {"t3r(\"abcabc\", \"a\")", "4"},
      {"t0(\"Hello World\", \"WORLD\")", "7"},
      {"t1(\"Hello World\", \"WORLD\")", "0"},
      {"t1r(\"abab\", \"ab\")", "3"},
      {"t0r(\"abAB\", \"ab\")", "3"},
      {"t4(\"abc def\", \"def  \")", "5"},
      {"t5(\"abc def\", \"DEF  \")", "0"},
      {"t1(\"abc def\", \"def  \")", "0"},
      {"t4r(\"one two three  \", \" \")", "9"},
      {"t1(\"abc\", \"\")", "0"},
  };
  expect_all(numbers, value_text);
  // The edges to keep: a start past the end gives an empty text, a length past the end is cut, and
  // a number too wide for its field fills it with stars.
  const Case texts[] = {
      {"char(65)", "A"},
      {"up(\"abc\")", "ABC"},
      {"lo(\"AbC\")", "abc"},
      {"uplo(\"hELLO\")", "Hello"},
      {"se(\"abcdef\", 2, 3)", "bcd"},
      {"se(\"abc\", 3, 9)", "c"},
      {"se(\"abc\", 9, 1)", ""},
      {"pa(\"ab\", 4)", "ab  "},
      {"pa(\"abcdef\", 3)", "abc"},
      {"ed(3.14159, 8, 2)", "    3.14"},
      {"ed(12345, 3, 0)", "***"},
      {"eo(-1234567.5, 14, 1)", "  -1 234 567.5"},
      {"htm(@a<b & \"c\"@)", "a&lt;b &amp; &quot;c&quot;"},
      {"lnm(\"c:\\app\\data\\x.rda\")", "x.rda"},
      {"dtpr(dmr(5, 3, 2024), 0)", "05.03.24"},
      {"dtpr(dmr(5, 3, 2064), 0)", "05.03,64"},
      {"dtpr(dmr(5, 3, 2024), 4)", "2024-03-05"},
      {"dtpr(0, 1)", "          "},
      {"conv(\"abc\", 6)", "abc"},
  };
  // These results are strings, so they are read with text_of, not value_text.
  expect_all(texts, text_of);
  EXPECT_EQ(text_of("up(acc)"), A_acute + "BC ");
  // 225 is the decimal form of 0xE1, the code point and not the internal byte.
  EXPECT_EQ(text_of("html(acc)"), "&#225;bc ");
  // The two bytes hold the value plus 32768, high byte first: 1 becomes 0x8001.
  EXPECT_EQ(text_of("topa(1, 1)"), std::string("\x80\x01", 2));
}

TEST_P(Builtins, VariablesByName) {
  setn("total = 12.5");
  variables().store_logical("flag", true);
  sets("who = \"Jan\"");
  EXPECT_EQ(value_text("atpn(\"total\")"), "12.5");
  // A logical reads as 1 or 0; a string or an unknown name gives 0 and no error, so the caller
  // cannot tell these from a real zero.
  EXPECT_EQ(value_text("atpn(\"flag\")"), "1");
  EXPECT_EQ(value_text("atpn(\"who\")"), "0");
  EXPECT_EQ(value_text("atpn(\"missing\")"), "0");
  EXPECT_EQ(text_of("atps(\"who\")"), "Jan");
  EXPECT_EQ(text_of("atps(\"total\")"), "12.5");
}

// Several cases sit just past a limit: widths 0 and 37 for cf, weekday 8 for dt, hour 24 for dati,
// code 256 for char.
TEST_P(Builtins, ArgumentErrors) {
  struct ErrorCase {
    const char* expr;
    int error;
  };
  // key(0) and abcd(3) fail here because the fixture alone sets no key or subroutine hooks for
  // them; HooksAndSubroutines calls the same two with hooks and gets values.
  const ErrorCase cases[] = {
      {"sqrt(-1)", 267},
      {"ln(0)", 248},
      {"log(-1)", 249},
      {"pow(-2, 0.5)", 250},
      {"sin()", 121},
      {"dmr(1, 2)", 121},
      {"sin(\"abc\")", 121},
      {"cf(1, 0, 0)", 121},
      {"cf(1, 37, 0)", 121},
      {"dt(1, 2, 8)", 121},
      {"dati(0, 24, 0, 0, 0)", 121},
      {"char(256)", 121},
      {"id(\"01.01.24\", 5)", 121},
      {"frpa(\"a\", 1)", 121},
      {"topa(70000, 1)", 121},
      {"se(\"abc\", 0, 1)", 121},
      {"call(\"a(); .quit\")", 121},
      {"exp(1000)", 94},
      {"key(0)", 700},
      {"sum(\"t,f>0,x\")", 700},
      {"msg(\"a\", \"b\", 0, 0, 0)", 700},
      {"dll(\"x\")", 700},
      {"conv(\"abc\", 5)", 700},
      {"abcd(3)", 349},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(error_of([&] { value_text(c.expr); }), c.error);
  }
}

TEST_P(Builtins, EveryFunctionWithoutItsArgumentsFails) {
  // Walking the table itself means an entry added later is tested without a change here.
  for (const BuiltinEntry& entry : builtin_table()) {
    // With no required argument an empty call is legal, so there is no error to expect.
    if (entry.min_args == 0) continue;
    const std::string expr = std::string(entry.name) + "()";
    SCOPED_TRACE(expr);
    const int error = error_of([&] {
      std::size_t pos = 0;
      eval_value(expr, pos);
    });
    // Either error passes, so the test does not settle whether availability or the argument list
    // is checked first.
    EXPECT_TRUE(error == kErrParenthesis || error == kErrNotAvailable) << error;
  }
}

TEST_P(Builtins, HooksAndSubroutines) {
  std::vector<std::string> statements;
  // The hooks hold references to locals of this body, so they must not be called after it ends;
  // TearDown puts the saved ones back.
  builtin_hooks().run_statement = [&](std::string_view s) { statements.emplace_back(s); };
  // The hook takes its arguments from the reader itself, so abcd(3) reads 3 and returns 30;
  // another name would return -1.
  eval_hooks().call_subroutine = [](std::string_view name, ArgumentReader& args) {
    Num n = args.number();
    return Value::of(Num::integer(name == "abcd" ? n.v * 10 : -1));
  };
  bool debug = false;
  builtin_hooks().debugger = [&](bool on) { debug = on; };
  builtin_hooks().key_waiting = [] { return 0; };
  builtin_hooks().wait_key = [] { return 27; };
  EXPECT_EQ(value_text("abcd(3)"), "30");
  EXPECT_EQ(value_text("call(\"tot_1\") + gsb(\"x\")"), "0");
  // call adds the missing "()" to a bare name, and both functions hand over a complete statement
  // line.
  EXPECT_EQ(statements, (std::vector<std::string>{".call tot_1()", ".gosub x"}));
  EXPECT_EQ(value_text("dbg(1)"), "0");
  EXPECT_TRUE(debug);
  // The sum shows that one call went to key_waiting, giving 0, and the other to wait_key, giving
  // 27.
  EXPECT_EQ(value_text("key(0) + key(1)"), "27");
  EXPECT_EQ(value_text("hkey(\"27, -$F1, $ESC, x, 13\")"), "0");
  // ASSERT, because the indexing below would run past a shorter list.
  ASSERT_EQ(hot_key_list().size(), 3u);
  EXPECT_EQ(hot_key_list()[0], 27);
  EXPECT_LT(hot_key_list()[1], 0);
}

TEST_P(Builtins, RandomStaysInRange) {
  for (int i = 0; i < 200; ++i) {
    const std::string r = value_text("rand(-3, 4)");
    const int v = std::stoi(r);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 4);
  }
  // With the bounds reversed the first one comes back, and no error is raised.
  EXPECT_EQ(value_text("rand(9, 2)"), "9");
}

// TEST_P bodies do not run without an instantiation; precision_name labels each run.
INSTANTIATE_TEST_SUITE_P(Precisions, Builtins, ::testing::ValuesIn(kBuiltinPrecisions), precision_name);

}  // namespace
}  // namespace telun::lang::test
