// pip_files_test.cpp — the file operations behind copy, del, dir and ren: where files go,
// and the cases that must not lose data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "error_of.h"
#include "lib/pip_files.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

namespace fs = std::filesystem;

// Runs copy, rename, delete and list requests on real files and checks both the reported result
// and what is on disk afterwards. Every test starts in a new folder holding a.txt, b.txt and an
// empty sub, which is made the current folder so that relative names resolve there. The pip_for_
// functions build the request text and run_pip_files carries it out.
class PipFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("pip_files_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    old_ = fs::current_path();
    fs::current_path(dir_);
    put("a.txt", "alpha");
    put("b.txt", "beta");
  }
  void TearDown() override {
    // The old folder is made current again first, so the one being removed is no longer in use.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void put(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  static std::string get(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static int error_of(const std::string& pip) {
    return telun::test::error_of([&] { run_pip_files(pip, [](const std::string&) {}); });
  }
  fs::path dir_, old_;
};

TEST_F(PipFiles, TargetsOfCopies) {
  struct Case {
    const char* from;
    const char* to;
    const char* made;
    const char* text;
  } cases[] = {
      {"a.txt", "c.txt", "c.txt", "alpha"},
      {"a.txt", "sub", "sub/a.txt", "alpha"},
      {"*.txt", "sub\\", "sub/b.txt", "beta"},
      {"a.txt", "*.bak", "a.bak", "alpha"},
  };
  for (const auto& c : cases) {
    run_pip_files(pip_for_copy(c.from, c.to), {});
    EXPECT_EQ(get(c.made), c.text) << c.from << " -> " << c.to;
  }
}

TEST_F(PipFiles, NothingIsLost) {
  // A file copied onto itself keeps its bytes; several files never go into one.
  EXPECT_EQ(run_pip_files(pip_for_copy("a.txt", "A.TXT"), {}) + run_pip_files(pip_for_copy("a.txt", "a.txt"), {}), 2);
  EXPECT_EQ(get("a.txt"), "alpha");
  // The pattern matches more than one file, so the copy is refused before one.txt is even created.
  EXPECT_EQ(error_of(pip_for_copy("*.txt", "one.txt")), 45);
  EXPECT_FALSE(fs::exists("one.txt"));
  EXPECT_EQ(error_of(pip_for_delete("*.none")), 1);
  EXPECT_EQ(error_of(pip_for_rename("missing.txt", "x.txt")), 1);
}

TEST_F(PipFiles, RenameDeleteAndList) {
  EXPECT_EQ(run_pip_files(pip_for_rename("a.txt", "z.txt"), {}), 1);
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_EQ(get("z.txt"), "alpha");
  std::vector<std::string> listed;
  // The three lines are b.txt, the folder sub and z.txt, in name order.
  EXPECT_EQ(run_pip_files(pip_for_list(""), [&](const std::string& l) { listed.push_back(l); }), 3);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].substr(0, 5), "b.txt");
  EXPECT_NE(listed[1].find("<DIR>"), std::string::npos);
  // Only b.txt and z.txt match; the folder is not counted.
  EXPECT_EQ(run_pip_files(pip_for_delete("*.txt"), {}), 2);
  EXPECT_FALSE(fs::exists("b.txt"));
}

}  // namespace
}  // namespace telun::lang
