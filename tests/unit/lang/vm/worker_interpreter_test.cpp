// worker_interpreter_test.cpp — statement lines run on two threads at once, each by its own
// interpreter, see only their own variables and results.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

#include "lang/value/variables.h"
#include "lang/vm/interpreter.h"
#include "run_fixture.h"

namespace telun::lang::test {
namespace {

constexpr int kRounds = 300;

struct Worker {
  int step;           // what each round adds to n
  const char* own;    // a variable only this worker sets
  const char* other;  // the other worker's
  std::string n, s;   // after the rounds
  bool sees_other = true;
};

std::string text_of(std::string_view name) {
  const Lookup r = variables().find(name);
  if (!r.found) return "?";
  return r.type == VarType::string ? std::string(variables().string_at(r.value)) : number_text(variables().number_at(r.value));
}

void run_worker(Worker& w, std::latch& start) {
  WorkerInterpreter worker;
  Interpreter& in = interpreter();
  EXPECT_EQ(&in, &worker.interpreter());
  in.run_command_line(".setn n = 0; .setn k = " + std::to_string(w.step) + "; .sets t = \"" + w.own + "\"");
  in.run_command_line(std::string(".setn ") + w.own + " = 1");
  start.arrive_and_wait();
  // The same line on both threads: each keeps its own parse of it.
  for (int i = 0; i < kRounds; ++i) in.run_command_line(".setn n = n + k; .sets s = t | \"!\"");
  w.n = text_of("n");
  w.s = text_of("s");
  w.sees_other = variables().find(w.other).found;
}

TEST(WorkerInterpreter, ThreadsRunStatementsInTheirOwnInterpreters) {
  RunFolder folder;
  set_up_interpreter();
  variables().reset();
  interpreter().run_command_line(".setn n = 7");
  Worker a{3, "only_a", "only_b", {}, {}}, b{5, "only_b", "only_a", {}, {}};
  std::latch start(2);
  std::thread ta(run_worker, std::ref(a), std::ref(start));
  std::thread tb(run_worker, std::ref(b), std::ref(start));
  ta.join();
  tb.join();

  for (const Worker* w : {&a, &b}) {
    SCOPED_TRACE(w->own);
    EXPECT_EQ(w->n, std::to_string(w->step * kRounds));
    EXPECT_EQ(w->s, std::string(w->own) + "!");
    EXPECT_FALSE(w->sees_other);
  }
  // The main interpreter and its variables are untouched by both.
  EXPECT_EQ(text_of("n"), "7");
  EXPECT_EQ(text_of("s"), "?");
}

}  // namespace
}  // namespace telun::lang::test
