// interpreter_context_test.cpp — two threads evaluating at once, each in its own context,
// see only their own variables, results and expression caches.
#include <latch>
#include <string>
#include <thread>

#include "lang/value/interpreter_context.h"
#include "values_fixture.h"

namespace telun::lang::test {
namespace {

struct Worker {
  int step;            // what the shared statement text adds each round
  const char* own;     // a variable only this worker sets
  std::string total;   // n after the rounds
  std::string label;   // s after the rounds
  std::string twice;   // the shared expression evaluated at the end
  bool sees_other = true;
};

constexpr int kRounds = 2000;

void run_worker(Worker& w, const char* other, std::latch& start) {
  InterpreterContext context;
  ContextScope scope(context);
  setn("n = 0");
  setn("k = " + std::to_string(w.step));
  setn(std::string(w.own) + " = 1");
  sets(std::string("t = \"") + w.own + "\"");
  start.arrive_and_wait();
  // The same texts in both threads: each parses them into its own cache.
  for (int i = 0; i < kRounds; ++i) {
    setn("n = n + k");
    sets("s = t | \"!\"");
  }
  w.total = value_text("n");
  const Lookup label = variables().find_plain("s");
  w.label = label.found ? std::string(variables().string_at(label.value)) : "";
  w.twice = value_text("n * 2");
  w.sees_other = variables().find_plain(other).found;
}

TEST(InterpreterContext, ThreadsKeepTheirOwnVariablesAndResults) {
  use_precision({4, false, "p4"});
  setn("n = 7");
  Worker a{3, "only_a", {}, {}, {}}, b{5, "only_b", {}, {}, {}};
  std::latch start(2);
  std::thread ta(run_worker, std::ref(a), "only_b", std::ref(start));
  std::thread tb(run_worker, std::ref(b), "only_a", std::ref(start));
  ta.join();
  tb.join();

  for (const Worker* w : {&a, &b}) {
    SCOPED_TRACE(w->own);
    EXPECT_EQ(w->total, std::to_string(w->step * kRounds));
    EXPECT_EQ(w->twice, std::to_string(2 * w->step * kRounds));
    EXPECT_EQ(w->label, std::string(w->own) + "!");
    EXPECT_FALSE(w->sees_other);
  }
  // The main context is untouched by both.
  EXPECT_EQ(value_text("n"), "7");
  EXPECT_FALSE(variables().find_plain("only_a").found);
  EXPECT_FALSE(variables().find_plain("s").found);
}

}  // namespace
}  // namespace telun::lang::test
