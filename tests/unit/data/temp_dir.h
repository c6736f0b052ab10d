// temp_dir.h — a scratch directory per test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "data/table_settings.h"

namespace telun::data::test {

// Gives each test a new directory of its own and puts back the shared table settings afterwards; a
// derived fixture that overrides SetUp or TearDown must call this class's version as well.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/telun_data_XXXXXX";
    dir_ = ::mkdtemp(pattern);
    saved_ = settings();
  }
  void TearDown() override {
    settings() = saved_;
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  TableSettings saved_;
};

}  // namespace telun::data::test
