// run_fixture.h — the statement interpreter with the language's families, on a host whose
// message boxes nobody reads, in a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "lang/value/decimal.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/variables.h"
#include "lang/vm/builtin_services.h"
#include "lang/vm/builtins.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/interpreter.h"
#include "platform/headless/headless_host.h"
#include "shell/memory_blocks.h"

namespace telun::lang::test {

class SilentHost : public platform::HeadlessHost {
 public:
  SilentHost() : HeadlessHost(platform::HeadlessOptions{}) {}
  std::string_view name() const override { return "silent"; }
};

// A fresh folder to run in (programs write files), left again at the end.
class RunFolder {
 public:
  RunFolder() : old_(std::filesystem::current_path()) {
    dir_ = std::filesystem::temp_directory_path() / ("telun_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~RunFolder() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path old_, dir_;
};

inline void set_up_interpreter() {
  platform::set_host(std::make_unique<SilentHost>());
  open_statement_machine();
  install_builtins(eval_hooks());
  install_builtin_services();
  set_number_format(4, false);
  mem::init_blocks();
}

}  // namespace telun::lang::test
