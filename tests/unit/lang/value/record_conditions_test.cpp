// record_conditions_test.cpp — record conditions compiled from their text and tested
// against small records: text criteria, numeric fields, lists, ranges, joins and errors.
#include <cstring>
#include <map>

#include "lang/value/record_conditions.h"
#include "values_fixture.h"

namespace telun::lang::test {
namespace {

// Records of 20 bytes: name text 0..9, amount as digits 10..15, code int32 16..19.
class Fields final : public FieldResolver {
 public:
  std::optional<FieldDescriptor> field(std::string_view name) override {
    static const std::map<std::string, FieldDescriptor, std::less<>> kFields = {
        {"jmeno", {0, 0, 10, FieldKind::text, 0, false}},
        {"castka", {0, 10, 6, FieldKind::number_text, 0, false}},
        {"kod", {0, 16, 4, FieldKind::int32, 0, false}},
    };
    const auto it = kFields.find(name);
    if (it == kFields.end()) return std::nullopt;
    return it->second;
  }
};

class OneRecord final : public RecordSource {
 public:
  OneRecord(std::string name, std::string amount, std::int32_t code) : bytes_(20, ' ') {
    bytes_.replace(0, name.size(), name);
    bytes_.replace(16 - amount.size(), amount.size(), amount);
    std::memcpy(&bytes_[16], &code, 4);
  }
  std::string_view record(int, bool) override { return bytes_; }

 private:
  std::string bytes_;
};

bool matches(std::string_view text, OneRecord& record) {
  Fields fields;
  std::size_t pos = 0;
  const RecordCondition c = compile_record_condition(text, pos, fields);
  return record_matches(c, record);
}

TEST(RecordConditions, Table) {
  use_precision({4, false, "p4"});
  OneRecord novak("Novak", "150", 7), dvorak("Dvorak", "20", -3);
  struct Case {
    const char* text;
    bool novak, dvorak;
  };
  const Case cases[] = {
      {"jmeno = \"novak\")", true, false},          // letters folded without `+`
      {"jmeno = \"+novak\")", false, false},        // exact with `+`
      {"jmeno = \"+Novak\")", true, false},
      {"jmeno = \"nov\")", true, false},            // the value at the start of the field
      {"jmeno = \"vak\")", false, false},
      {"jmeno = \"Novak \")", true, false},         // the field's padding still matches
      {"jmeno = \"-vor\")", false, true},           // anywhere with `-`
      {"jmeno = \"+-Vor\")", false, false},
      {"jmeno = \"n?vak\")", true, false},          // `?` matches any character
      {"jmeno = \"Zeman\", \"Dvorak\")", false, true},
      {"jmeno < \"O\")", true, true},
      {"castka > 100)", true, false},
      {"castka = 10/30)", false, true},             // range, both ends included
      {"castka = 150/150)", true, false},
      {"castka != 10/30)", true, false},
      {"kod < 0)", false, true},
      {"kod = 1, 7, 9)", true, false},
      {"castka > 100 | kod < 0)", true, true},
      {"castka > 100 & kod < 0)", false, false},
      {"!kod < 0)", true, false},
      {"(castka > 100 | kod < 0) & jmeno = \"-vor\")", false, true},
      // The condition builder's form: << and >>, `-` negating, a blank joining, ` ;` ending.
      {"castka >> 100 ;", true, false},
      {"kod<<0 ;", false, true},
      {"kod -== 1, 7 ;", false, true},
      {"castka-==10/30 ;", true, false},
      {"castka>>100 kod==7 ;", true, false},
      {"castka<<100 || kod==7 ;", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches(c.text, novak), c.novak) << c.text;
    EXPECT_EQ(matches(c.text, dvorak), c.dvorak) << c.text;
  }
}

TEST(RecordConditions, Errors) {
  use_precision({4, false, "p4"});
  OneRecord r("Novak", "150", 7);
  const std::pair<const char*, int> cases[] = {
      {"nosuch = 1)", kErrNoSuchVariable},
      {"castka ? 1)", kErrOperator},
      {"jmeno = \"open)", kErrOperator},
      {"(castka > 1 ;", kErrParenthesis},
      {"castka > 1 kod ;", kErrOperator},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(error_of([&] { matches(text, r); }), error) << text;
}

}  // namespace
}  // namespace telun::lang::test
