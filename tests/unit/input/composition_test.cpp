// Dead key, compose key and Cyrillic compositions as the key reader applies them.
#include <gtest/gtest.h>

#include "input/composition.h"
#include "input/key_codes.h"
#include "platform/os/text.h"
#include "screen/charset.h"

using namespace telun;
using namespace telun::input;

namespace {

// Feeds key sequences to a Composer the way the key reader would and compares the characters that
// come out. compose() makes a new Composer on each call, so no half-finished composition passes
// from one case to the next. The hooks are shared global state instead: one table covers the
// dead-key and compose-key sequences, and the pick list test sets pick_variant and has to clear it
// again, or later Pause sequences would go on using its choice.
constexpr std::uint32_t kPause = 0xFFFE;

// Runs keys through a composer as the reader does: grave and Pause start compositions, the
// rest is applied. Results are Unicode (internal bytes converted), 0 for "nothing".
std::vector<char32_t> compose(const std::vector<std::uint32_t>& keys, bool cyrillic = false, bool r_exchanged = false) {
  composition_hooks().accent_form = [](unsigned char c, int form) { return screen::accent_variant(c, form); };
  Composer c;
  c.set_cyrillic(cyrillic);
  c.set_r_exchanged(r_exchanged);
  std::vector<char32_t> out;
  // Prefix keys add no element to the result, so grave e gives one character, while the ; after
  // Pause goes through apply() and shows up as 0. The Unicode flag is tested first because a
  // flagged value is also above 255; other values above 255 are key codes such as kF1 and stay as
  // they are.
  for (std::uint32_t k : keys) {
    if (k == kGrave) c.grave();
    else if (k == kPause) c.start_compose();
    else if (const auto r = c.apply(k))
      out.push_back((*r & kUnicodeFlag) ? code_of(*r) : *r > 255 ? *r : os::internal_to_unicode(static_cast<unsigned char>(*r)));
    else out.push_back(0);
  }
  return out;
}

}  // namespace

TEST(Composition, Sequences) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> keys;
    // One element for each key given to apply(). Rows with a 0 use the brace form because a string
    // made from a literal would end at the first 0.
    std::u32string result;
    bool cyrillic = false, r_exchanged = false;
  } cases[] = {
      {"grave e", {kGrave, 'e'}, U"é"},
      {"grave grave e", {kGrave, kGrave, 'e'}, U"ě"},
      {"grave grave u", {kGrave, kGrave, 'u'}, U"ů"},
      {"grave grave C", {kGrave, kGrave, 'C'}, U"Č"},
      {"grave Backspace cancels", {kGrave, kBackspace, 'e'}, std::u32string{0, U'e'}},
      {"grave Delete cancels", {kGrave, kDel, 'e'}, std::u32string{0, U'e'}},
      {"grave and a key that is no letter", {kGrave, kF1}, std::u32string{kF1}},
      {"grave r", {kGrave, 'r'}, U"ř"},
      {"grave r with the ř file", {kGrave, 'r'}, U"ŕ", false, true},
      {"two graves R with the ř file", {kGrave, kGrave, 'R'}, U"Ř", false, true},
      {"Pause ; u", {kPause, ';', 'u'}, std::u32string{0, U'ů'}},
      {"Pause ; x", {kPause, ';', 'x'}, std::u32string{0, 0}},
      {"Pause [ E", {kPause, '[', 'E'}, std::u32string{0, U'É'}},
      {"Pause ] s", {kPause, ']', 's'}, std::u32string{0, U'ş'}},
      {"Pause / L", {kPause, '/', 'L'}, std::u32string{0, U'Ł'}},
      {"Pause / N has no upper case", {kPause, '/', 'N'}, std::u32string{0, 0}},
      {"Pause @ a", {kPause, '@', 'a'}, std::u32string{0, 0}},
      {"Pause a: the first variant", {kPause, 'a'}, U"á"},
      {"Pause b: none", {kPause, 'b'}, std::u32string{0}},
      {"Pause and another key", {kPause, kF1, 'a'}, std::u32string{0, U'a'}},
      {"Russian grave A", {kGrave, 'A'}, U"Я", true},
      {"Russian grave grave e", {kGrave, kGrave, 'e'}, U"ё", true},
      {"Russian grave b", {kGrave, 'b'}, U"б", true},
  };
  for (const auto& c : cases) {
    std::vector<char32_t> want(c.result.begin(), c.result.end());
    EXPECT_EQ(compose(c.keys, c.cyrillic, c.r_exchanged), want) << c.what;
  }
}

TEST(Composition, PickListChoosesTheVariant) {
  EXPECT_EQ(compose_variants('A'), U"ÁĂÅÄÀÂÃĀÆĄ");
  // A variant without a capital is missing from the upper-case list: n has five, N only four,
  // because ŉ has none.
  EXPECT_EQ(compose_variants('n'), U"ńňñņŉ");
  EXPECT_EQ(compose_variants('N'), U"ŃŇÑŅ");
  EXPECT_EQ(compose_variants('y'), U"ýÿŷ");
  EXPECT_EQ(compose_variants('Y'), U"ÝŸŶ");
  EXPECT_TRUE(compose_variants('q').empty());
  // Picks the third variant, so the list must hold at least three. Without this hook Pause a takes
  // the first one, á.
  composition_hooks().pick_variant = [](const std::u32string& v) { return std::optional<char32_t>(v[2]); };
  EXPECT_EQ(compose({kPause, 'c'}), std::vector<char32_t>{U'ĉ'});
  // An empty choice drops the composition: the letter is used up and gives 0.
  composition_hooks().pick_variant = [](const std::u32string&) { return std::optional<char32_t>(); };
  EXPECT_EQ(compose({kPause, 'c'}), std::vector<char32_t>{0});
  composition_hooks().pick_variant = nullptr;
}
