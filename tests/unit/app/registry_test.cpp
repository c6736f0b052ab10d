// registry_test.cpp — the tables every subsystem opens: no keyword claimed twice, and the
// keywords that no family serves yet.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/subsystems.h"
#include "error_of.h"
#include "lang/compile/keywords.h"
#include "lang/value/expr_value.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/options.h"

namespace telun::lang {
namespace {

class Registry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app::register_subsystems(); }
};

Outcome other_xyz(Interpreter&, Statement&) { return Outcome::next; }

TEST_F(Registry, NoKeywordHasTwoHandlers) {
  std::string all;
  for (const auto& c : registry_conflicts()) all += c + "\n";
  EXPECT_TRUE(registry_conflicts().empty()) << all;
}

TEST_F(Registry, ASecondHandlerForAKeywordIsNamedAndLeavesTheFirst) {
  static constexpr StatementEntry kClash[] = {{Kw::xyz, other_xyz}};
  const Handler before = handler_of(class_of(Kw::xyz), code_of(Kw::xyz));
#ifdef NDEBUG
  open_tables({.statements = kClash});
  ASSERT_FALSE(registry_conflicts().empty());
  EXPECT_EQ(registry_conflicts().back(), "keyword .xyz");
#else
  EXPECT_DEATH(open_tables({.statements = kClash}), "keyword .xyz registered twice");
#endif
  EXPECT_EQ(handler_of(class_of(Kw::xyz), code_of(Kw::xyz)), before);
}

// The commands of the keyword table that no family serves (the first spelling of each, one
// a line, by class and code), against the list kept beside this test: a statement that loses
// its handler, or gains one, shows here (the list found is written to not_available.actual
// in the build tree). Each of them raises error 700.
TEST_F(Registry, KeywordsWithoutAHandlerAreTheNotYetAvailableSet) {
  std::map<std::pair<int, int>, std::string> unserved;
  for (const Keyword& k : keyword_table()) {
    if (!command_traits(k.cls, k.code).statement || has_handler(k.cls, k.code)) continue;
    unserved[{k.cls, k.code}] = keyword_text(k.cls, k.code);
    Statement st;
    st.cls = k.cls;
    st.code = k.code;
    EXPECT_EQ(test::error_of([&] { handler_of(k.cls, k.code)(interpreter(), st); }), kErrNotAvailable) << k.text;
  }
  std::string found;
  for (const auto& [command, text] : unserved)
    found += std::to_string(command.first) + " " + std::to_string(command.second) + " " + text + "\n";
  std::ifstream in(TELUN_TEST_SOURCE "/unit/app/not_available.txt");
  std::stringstream kept;
  kept << in.rdbuf();
  if (found != kept.str()) std::ofstream(TELUN_BINARY_DIR "/not_available.actual") << found;
  EXPECT_EQ(found, kept.str());
}

bool g_snow = false;
int g_snow_calls = 0;
void snow_changed(bool on) { g_snow = on, ++g_snow_calls; }
std::optional<Value> read_thr() { return Value::of_text("worker"); }
std::optional<Value> other_thr() { return std::nullopt; }

// A setting is told its state when its table opens and on every change, once however often
// the table is opened; a state variable answers its name in expressions.
TEST_F(Registry, SettingsAndStateVariablesOpenWithTheirTables) {
  static constexpr OptionEntry kOptions[] = {{Kw::option_snow, snow_changed}};
  static constexpr StateVariableEntry kStates[] = {{Kw::dollar_thr, read_thr}};
  set_option(code_of(Kw::option_snow), true);
  open_tables({.options = kOptions, .state_variables = kStates});
  open_tables({.options = kOptions, .state_variables = kStates});
  EXPECT_TRUE(g_snow);
  g_snow_calls = 0;
  set_option(code_of(Kw::option_snow), false);
  EXPECT_FALSE(g_snow);
  EXPECT_EQ(g_snow_calls, 1);
  std::size_t pos = 0;
  EXPECT_EQ(eval_string("$thr", pos), "worker");

  static constexpr StateVariableEntry kClash[] = {{Kw::dollar_thr, other_thr}};
#ifdef NDEBUG
  open_tables({.state_variables = kClash});
  EXPECT_EQ(registry_conflicts().back(), "state variable $thr");
#else
  EXPECT_DEATH(open_tables({.state_variables = kClash}), "state variable \\$thr registered twice");
#endif
  pos = 0;
  EXPECT_EQ(eval_string("$thr", pos), "worker");
}

// Operators, system variables and block words are no statements: error 75, not 700.
TEST_F(Registry, WordsThatAreNoStatementRaise75) {
  for (const Kw k : {Kw::op_eq, Kw::op_and, Kw::dollar_key, Kw::select}) {
    Statement st;
    EXPECT_EQ(test::error_of([&] { handler_of(class_of(k), code_of(k))(interpreter(), st); }), kErrNotStatement);
  }
}

}  // namespace
}  // namespace telun::lang
