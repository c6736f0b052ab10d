// keywords_test.cpp — the keyword table against the vocabulary list, and the matching rules.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lang/compile/keywords.h"

namespace telun::lang {
namespace {

// The included file has to supply the string literal itself, as it is pasted in as the
// initializer.
constexpr std::string_view kVocabulary =
#include "vocabulary_text.inc"
    ;
constexpr std::string_view kAlone =
#include "alone_text.inc"
    ;

struct Expected {
  int cls, code;
  std::string text;
};

// Empty parts are kept, and a text without the separator comes back whole as the only part. The
// separator must not be empty: find would then match at p each time and the loop would not end.
std::vector<std::string> split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (true) {
    const std::size_t q = s.find(sep, p);
    out.emplace_back(s.substr(p, q == std::string_view::npos ? q : q - p));
    if (q == std::string_view::npos) return out;
    p = q + sep.size();
  }
}

// Turns the list into one entry per spelling. An item is a code, a blank and spellings joined by "
// = ", so "29 .setlpt = .setprn" gives two entries with code 29.
std::vector<Expected> vocabulary() {
  std::vector<Expected> all;
  // Codes of the class 4 names without their %, which class 5 reuses. Class 4 must therefore come
  // first in the list; at() throws if a name is not there yet.
  std::map<std::string, int> module_codes;
  std::istringstream in{std::string(kVocabulary)};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("CLASS ")) continue;
    // stoi stops at the first character that is not a digit, so the rest of the heading does no
    // harm.
    const int cls = std::stoi(line.substr(6));
    const std::string body = line.substr(line.find(": ") + 2);
    if (cls == 5) {  // "the class-4 names without `%` ... (akk, ari, ...)"
      // Only the names between the first pair of brackets count; the words around them are
      // description.
      const std::string names = body.substr(body.find('(') + 1, body.find(')') - body.find('(') - 1);
      for (const auto& group : split(names, ", "))
        for (const auto& n : split(group, " = ")) all.push_back({5, module_codes.at(n), n});
      continue;
    }
    for (const auto& item : split(body, "; ")) {
      const std::size_t blank = item.find(' ');
      const int code = std::stoi(item.substr(0, blank));
      for (const auto& kw : split(item.substr(blank + 1), " = ")) {
        all.push_back({cls, code, kw});
        if (cls == 4) module_codes[kw.substr(1)] = code;
      }
    }
  }
  return all;
}

TEST(KeywordTable, HoldsTheWholeVocabularySorted) {
  const auto table = keyword_table();
  EXPECT_EQ(table.size(), 837u);
  // Equal neighbours are allowed because one text may be a keyword in more than one class.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LE(table[i - 1].text, table[i].text);
  const auto words = vocabulary();
  ASSERT_EQ(words.size(), 837u);
  // The appended " x" provides the word end that lone keywords need and the blank that belongs to
  // some keywords.
  for (const auto& w : words) {
    // Option names share the table with commands ("cmd"), so they are looked up in their class.
    const Keyword* kw = match_keyword(w.text + " x", w.cls == 7 ? 7 : -1);
    ASSERT_NE(kw, nullptr) << w.text;
    EXPECT_EQ(kw->cls, w.cls) << w.text;
    EXPECT_EQ(kw->code, w.code) << w.text;
    // Some table texts end in a blank that the list leaves out, so both forms are accepted.
    EXPECT_TRUE(kw->text == w.text || kw->text == w.text + " ") << w.text << " matched " << kw->text;
  }
}

TEST(KeywordTable, LoneKeywordsNeedAWordEnd) {
  std::set<std::string> alone;
  for (const auto& w : split(kAlone, ", ")) {
    // This entry is a phrase standing for all class 5 names, which are added from the vocabulary
    // below.
    if (w == "the class-5 module names") continue;
    alone.insert(w);
  }
  for (const auto& w : vocabulary())
    if (w.cls == 5) alone.insert(w.text);
  for (const auto& name : alone) {
    for (const char* end : {"", " a", ",a", ";a"}) {
      // rm is looked up in class 7, the others without a fixed class (-1).
      const Keyword* kw = match_keyword(name + end, name == "rm" ? 7 : -1);
      ASSERT_NE(kw, nullptr) << name << end;
      EXPECT_EQ(kw->text, name);
    }
    const Keyword* glued = match_keyword(name + "x", name == "rm" ? 7 : -1);
    // Another keyword may still match the glued word as a prefix, so only a match with the name
    // itself is wrong.
    EXPECT_TRUE(glued == nullptr || glued->text != name) << name;
  }
  // Every keyword not in the list matches as a prefix.
  for (const auto& kw : keyword_table()) EXPECT_EQ(kw.alone, alone.count(kw.text) == 1) << kw.text;
}

struct ClassifyCase {
  const char* line;
  int cls, code;
  const char* args;  // argument text after the keyword
  // Needs writing out just for lines that start like a dot command but match none.
  bool dot_unknown = false;
};

TEST(ClassifyStatement, MatchingRules) {
  // A line that matches nothing gets class 0 and code 0 with the whole line as argument. Upper
  // case matches too, as #IFDEF shows. A drive letter gives its index from 0, so Z: has code 25
  // and the colon is left over.
  const ClassifyCase cases[] = {
      {".beep", 1, 1, ""},
      {"   .if(a=1) .beep", 6, 16, "(a=1) .beep"},
      {".xyz 1,2,'a'", 1, 35, " 1,2,'a'"},          // longest prefix: not .xy
      {".askn(3)", 3, 11, "3)"},                       // the parenthesis belongs to .askn(
      {".ask x Otázka", 6, 1, "x Otázka"},           // the blank belongs to .ask
      {"!.break", 1, 2, ""},                          // `!` changes two meanings
      {"!.test a", 6, 43, " a"},
      {"!.goto x", 6, 15, " x"},                      // and is looked through elsewhere
      {"!page", 1, 40, ""},
      {"cd\\tmp", 10, 2, "tmp"},
      {"~= x", 11, 6, " x"},
      {"~~", 11, 7, ""},
      {"cd", 10, 3, ""},
      {"cdx", 0, 0, "cdx"},                           // cd must stand alone
      {"date := 5", 0, 0, "date := 5"},               // assignment, not the date command
      {"date=5", 0, 0, "date=5"},
      {"dir = x", 10, 10, " = x"},                    // `=` alone only undoes prefix keywords
      {"dir := x", 0, 0, "dir := x"},
      {".setn date := 1", 6, 30, " date := 1"},       // lines with `.` keep their command
      {"%", 0, 37, ""},
      {"c:", 0, 2, ":"},
      {"Z:", 0, 25, ":"},
      {"prog arg", 0, 0, "prog arg"},
      {".nonsense 1", 0, 0, ".nonsense 1", true},
      {"!.nonsense", 0, 0, "!.nonsense", true},
      {"%zuz", 4, 25, ""},
      {"zuz a", 5, 25, " a"},
      {"zuza", 0, 0, "zuza"},
      {"$KEY", 16, 0, ""},
      {"#IFDEF x", 20, 64, " x"},
      {".;comment", 9, 3, "comment"},
  };
  for (const auto& c : cases) {
    const std::string line = c.line;
    const StatementClass sc = classify_statement(line);
    EXPECT_EQ(sc.cls, c.cls) << c.line;
    EXPECT_EQ(sc.code, c.code) << c.line;
    // args_start counts from the start of the full line, leading blanks included: for "   .if(a=1)
    // .beep" it is 3 + 3 = 6.
    EXPECT_EQ(line.substr(sc.args_start), c.args) << c.line;
    EXPECT_EQ(sc.dot_unknown, c.dot_unknown) << c.line;
  }
}

}  // namespace
}  // namespace telun::lang
