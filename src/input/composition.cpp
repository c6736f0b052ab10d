// composition.cpp — dead key, compose key and Cyrillic tables.
#include "input/composition.h"

#include <cstring>

#include "input/key_codes.h"
#include "platform/os/text.h"

namespace telun::input {
namespace {

// Lower-case variants offered after Pause, by letter; upper case takes their upper forms.
struct Variants {
  char letter;
  // Ends with a zero, which is where compose_variants stops. The order matters: the first letter
  // is the one apply_compose takes when no pick hook is set.
  const char32_t* lower;
};
constexpr Variants kVariants[] = {
    {'a', U"áăåäàâãāæą"}, {'c', U"ćčĉċç"},  {'d', U"ďđ"},        {'e', U"éĕěëèêėēę"}, {'g', U"ğĝġģ"},
    {'h', U"ĥħ"},         {'i', U"íĭïìîĩīį"}, {'j', U"ĵ"},        {'k', U"ķ"},         {'l', U"ĺľŀłļ"},
    {'n', U"ńňñņŉ"},      {'o', U"óŏöőòôõōœø"}, {'r', U"ŕřŗ"},   {'s', U"śšŝş"},      {'t', U"ťŧţ"},
    {'u', U"úŭůüűùûũūų"}, {'w', U"ŵ"},        {'y', U"ýÿŷ"},      {'z', U"źžż"},
};

// The accent keys: the base letters and what each becomes.
struct AccentRow {
  char key;
  const char* bases;
  // Runs parallel to `bases`: the letter at one index there becomes the character at the same
  // index here, so a letter added to one string needs its partner at the same place in the other.
  const char32_t* accented;
};
// The `@` row is empty, yet apply_compose needs it to accept the key; the letter that follows then
// gives nothing.
constexpr AccentRow kAccentRows[] = {
    {'[', "aceilnorsuyz", U"áćéíĺńóŕśúýź"},
    {'\'', "acdegilnorstuz", U"ăčďĕğĭľňŏřšťŭž"},
    {';', "aeu", U"åěů"},
    {'|', "aeiouy", U"äëïöüÿ"},
    {'"', "ou", U"őű"},
    {',', "aeiou", U"àèìòù"},
    {'\\', "aceghijosuwy", U"âĉêĝĥîĵôŝûŵŷ"},
    {'=', "ainou", U"ãĩñõũ"},
    {'.', "ceglz", U"ċėġŀż"},
    {'-', "aeiou", U"āēīōū"},
    {'@', "", U""},
    {'+', "o", U"œ"},
    {'/', "adhlnot", U"æđħłŉøŧ"},
    {']', "acegiklnrstu", U"ąçęģįķļņŗşţų"},
};

char32_t latin_lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  return c;
}

}  // namespace

char32_t latin_upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Latin-1 capitals lie 0x20 below their small letters. 0xF7 is the division sign, and ÿ has its
  // capital outside the block, at 0x178.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // In Latin Extended-A the two cases sit side by side, but the parity of the capital depends on
  // the range: ř 0x159 is odd and gives 0x158, ľ 0x13E is even and gives 0x13D. ŉ 0x149 is in
  // neither range and comes back unchanged, which callers read as having no upper case.
  const bool upper_even = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool upper_odd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if (upper_even && (c & 1)) return c - 1;
  if (upper_odd && !(c & 1)) return c - 1;
  return c;
}

CompositionHooks& composition_hooks() {
  static CompositionHooks h;
  return h;
}

std::u32string compose_variants(char32_t letter) {
  const bool upper = letter >= 'A' && letter <= 'Z';
  const char32_t lower = latin_lower(letter);
  for (const Variants& v : kVariants) {
    if (static_cast<char32_t>(v.letter) != lower) continue;
    std::u32string out;
    for (const char32_t* p = v.lower; *p; ++p) {
      if (!upper) out += *p;
      else if (latin_upper(*p) != *p) out += latin_upper(*p);  // ŉ has no upper case
    }
    return out;
  }
  return {};
}

char32_t accent_letter(char key, char32_t letter) {
  const bool upper = letter >= 'A' && letter <= 'Z';
  const char32_t lower = latin_lower(letter);
  if (lower < 'a' || lower > 'z') return 0;
  for (const AccentRow& row : kAccentRows) {
    if (row.key != key) continue;
    const char* at = std::strchr(row.bases, static_cast<char>(lower));
    if (!at || !*row.bases) return 0;
    // With the key ' and the letter r, `at` is index 9 of the bases, and index 9 of the accented
    // string is ř.
    const char32_t r = row.accented[at - row.bases];
    if (!upper) return r;
    const char32_t u = latin_upper(r);
    // An unchanged result means there is no capital: / with N finds ŉ and so gives 0.
    return u != r ? u : 0;
  }
  return 0;
}

// The letter e shows the three steps: е with no grave, э with one, ё with two or more. Letters
// without a grave form of their own keep the plain one however many presses there were.
char32_t cyrillic_of(char32_t latin, int presses) {
  // The plain table, a..z; then the grave prefix's own letters.
  static constexpr char32_t kPlain[26] = {U'а', U'б', U'ц', U'д', U'е', U'ф', U'г', U'х', U'и',
                                          U'й', U'к', U'л', U'м', U'н', U'о', U'п', U'ъ', U'р',
                                          U'с', U'т', U'у', U'в', U'ш', U'ь', U'ы', U'з'};
  const bool upper = latin >= 'A' && latin <= 'Z';
  const char32_t lower = latin_lower(latin);
  if (lower < 'a' || lower > 'z') return 0;
  char32_t r = kPlain[lower - 'a'];
  if (presses >= 2 && lower == 'e') r = U'ё';
  else if (presses >= 2 && lower == 's') r = U'щ';
  else if (presses >= 1) {
    switch (lower) {
      case 'a': r = U'я'; break;
      case 'c': r = U'ч'; break;
      case 'e': r = U'э'; break;
      case 'i': r = U'ш'; break;
      case 's': r = U'щ'; break;
      case 'u': r = U'ю'; break;
      case 'y': r = U'ы'; break;
      case 'z': r = U'ж'; break;
      default: break;
    }
  }
  if (!upper) return r;
  // Cyrillic upper case: а..я less 0x20, ё less 0x50.
  return r == U'ё' ? U'Ё' : r - 0x20;
}

namespace {

std::uint32_t unicode_key(char32_t c) { return kUnicodeFlag | static_cast<std::uint32_t>(c); }

bool is_ascii_letter(std::uint32_t key) { return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'); }

}  // namespace

std::optional<std::uint32_t> Composer::apply(std::uint32_t key) {
  if (compose_ != ComposeState::none) return apply_compose(key);
  if (grave_presses_ > 0) return apply_grave(key);
  return key;
}

std::optional<std::uint32_t> Composer::apply_grave(std::uint32_t key) {
  const int presses = grave_presses_;
  // Cleared before any return, so the prefix acts on one key only, whatever that key is.
  grave_presses_ = 0;
  if (key == kBackspace || code_of(key) == kDel) return std::nullopt;  // cancels the prefix
  if (cyrillic_) {
    if (!is_ascii_letter(key)) return key;
    return unicode_key(cyrillic_of(key, presses));
  }
  // The accent hook takes a single byte, so function keys and flagged codes go through unchanged,
  // with the prefix dropped.
  if (key > 255) return key;
  int form = presses > 3 ? 3 : presses;
  // The exchange turns form 1 into 2 and 2 into 1; form 3 stays.
  if (r_exchanged_ && (key == 'r' || key == 'R') && form <= 2) form = 3 - form;
  const auto& hook = composition_hooks().accent_form;
  const unsigned char accented = hook ? hook(static_cast<unsigned char>(key), form) : 0;
  return accented ? accented : key;
}

std::optional<std::uint32_t> Composer::apply_compose(std::uint32_t key) {
  const ComposeState state = compose_;
  // Idle by default, so each path below ends the sequence unless an accent key sets the state
  // again. Pause, ', r comes through here twice: first ' is remembered in accent_, then r becomes
  // ř, returned as 0x20159 with the Unicode flag.
  compose_ = ComposeState::none;
  if (state == ComposeState::waiting) {
    if (is_ascii_letter(key)) {
      const std::u32string variants = compose_variants(key);
      if (variants.empty()) return std::nullopt;
      const auto& pick = composition_hooks().pick_variant;
      const std::optional<char32_t> chosen = pick ? pick(variants) : std::optional<char32_t>(variants[0]);
      if (!chosen) return std::nullopt;
      return unicode_key(*chosen);
    }
    for (const AccentRow& row : kAccentRows)
      if (key == static_cast<unsigned char>(row.key)) {
        compose_ = ComposeState::accent;
        accent_ = row.key;
        return std::nullopt;
      }
    return std::nullopt;
  }
  const char32_t r = is_ascii_letter(key) ? accent_letter(accent_, key) : 0;
  if (r == 0) return std::nullopt;
  return unicode_key(r);
}

}  // namespace telun::input
