// The table of run-time errors against the message file source and the sources that raise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/run_errors.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(TELUN_TEST_DATA).parent_path().parent_path();

// Line n of res/chb.txt (index n - 1), without the byte-order mark and line ends.
std::vector<std::string> message_lines() {
  std::ifstream in(kRoot / "res" / "chb.txt", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (lines.empty() && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(RunErrors, EveryNumberHasOneNameAndItsMessageLine) {
  const std::vector<std::string> lines = message_lines();
  ASSERT_FALSE(lines.empty());
  std::map<int, std::string> names;
  for (const auto& e : telun::kRunErrors) {
    EXPECT_TRUE(names.emplace(e.number, e.name).second)
        << "error " << e.number << " is both " << names[e.number] << " and " << e.name;
    ASSERT_GE(e.number, 1) << e.name;
    ASSERT_LE(std::size_t(e.number), lines.size()) << e.name << ": no line " << e.number << " in chb.txt";
    const std::string& text = lines[std::size_t(e.number) - 1];
    if (e.text_with_raise)  // a message line would come before the raise's own text
      EXPECT_TRUE(text.empty()) << e.name << " " << e.number << ": " << text;
    else
      EXPECT_FALSE(text.empty()) << e.name << ": line " << e.number << " of chb.txt is empty";
  }
}

// The numbers written as literals in calls of `function` on a source line.
std::vector<int> literal_numbers(const std::string& line, const std::string& function) {
  std::vector<int> out;
  const std::string call = function + "(";
  for (std::size_t at = line.find(call); at != std::string::npos; at = line.find(call, at + 1)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_')) continue;
    std::size_t p = at + call.size();
    while (p < line.size() && line[p] == ' ') ++p;
    std::size_t digits = p;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits > p) out.push_back(std::stoi(line.substr(p, digits - p)));
  }
  return out;
}

// raise_error never takes a bare number, and a number written as a literal in a table
// driver's fail(N) is at least in the table.
TEST(RunErrors, EveryNumberRaisedIsInTheTable) {
  std::set<int> known;
  for (const auto& e : telun::kRunErrors) known.insert(e.number);
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    ++files;
    std::ifstream in(entry.path());
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
      ++line_number;
      const std::string where = entry.path().filename().string() + ":" + std::to_string(line_number);
      for (const char* named_only : {"raise_error", "report_startup_error"})
        EXPECT_TRUE(literal_numbers(line, named_only).empty()) << where << ": a bare error number: " << line;
      for (int number : literal_numbers(line, "fail"))
        EXPECT_TRUE(known.count(number)) << where << ": error " << number << " is not in run_errors.inc";
    }
  }
  EXPECT_GT(files, 100);
}

}  // namespace
