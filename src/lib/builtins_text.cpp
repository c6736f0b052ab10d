// builtins_text.cpp — text functions: comparisons and searches, lengths and codes, case,
// parts of texts, numbers read from text, HTML escapes and code pages.
#include <cmath>
#include <string>

#include "lang/vm/builtin_args.h"
#include "lib/builtin_functions.h"
#include "lang/vm/builtins.h"
#include "lang/value/letters.h"
#include "lang/value/text_search.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Implements the text functions, with families of near-identical functions sharing one helper that
// takes flags. Arguments come off BuiltinArgs one at a time, so the order of the reads is the
// order of the script's arguments. Results go back through text_result, integer_result or
// Value::of. Text is handled byte by byte, except that map_bytes and html_text recognise four-byte
// wide sequences. Case mapping and code pages go through builtin_hooks() when a hook is set;
// without one, case falls back to built-in rules while code_page raises an error for pages that
// need converting.
Value compare(BuiltinArgs& args, Fold fold, bool trim) {
  const std::string a = args.text();
  const std::string b = args.text();
  return integer_result(compare_texts(a, b, fold, trim));
}

// Position of the first character of the first (from_end: last) word of a.
std::size_t word_start(std::string_view a, bool from_end) {
  a = trim_trailing_blanks(a);
  if (a.empty()) return 0;
  if (!from_end) return a.find_first_not_of(' ') + 1;
  // With trailing blanks gone, the last blank sits just before the last word. For "ab cd" it is at
  // index 2, so the 1-based start is 2 + 2 = 4; without a blank the only word starts at 1.
  const std::size_t blank = a.find_last_of(' ');
  return blank == std::string_view::npos ? 1 : blank + 2;
}

Value search(BuiltinArgs& args, Fold fold, bool trim_pattern, bool from_end) {
  const std::string a = args.text();
  std::string_view b;
  // Keep the pattern in a named string: b is only a view into it and is still used by find_text
  // below.
  const std::string pattern = args.text();
  b = pattern;
  if (trim_pattern) {
    b = trim_trailing_blanks(b);
    // A pattern of blanks alone trims to nothing and then asks for the start of a word. A pattern
    // that was empty from the start goes on to find_text instead.
    if (b.empty() && !pattern.empty()) return integer_result(static_cast<std::int64_t>(word_start(a, from_end)));
  }
  return integer_result(static_cast<std::int64_t>(find_text(a, b, fold, from_end)));
}

Value set_search(BuiltinArgs& args, bool in_set, bool from_end) {
  const std::string a = args.text();
  const std::string set = args.text();
  return integer_result(static_cast<std::int64_t>(find_in_set(a, set, in_set, from_end)));
}

unsigned char upper_byte(unsigned char c) {
  // The hook decides alone when it is set; open_library_families installs one. The lines below
  // serve only without it.
  if (const auto& letter_case = builtin_hooks().letter_case) return letter_case(c, true);
  const char16_t u = upper16(c);
  if (c < 128) return static_cast<unsigned char>(u);
  // An upper-case form that has no place in the internal set cannot be stored in one byte, so the
  // original byte stays.
  return os::unicode_in_internal_set(u) ? os::unicode_to_internal(u) : c;
}

unsigned char lower_byte(unsigned char c) {
  if (const auto& letter_case = builtin_hooks().letter_case) return letter_case(c, false);
  return fold_lower(c);
}

// Applies f to each byte and its index in the text; fn_uplo needs the index to tell the first byte
// from the rest.
template <class F>
Value map_bytes(BuiltinArgs& args, F f) {
  std::string s = args.text();
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A wide character is two marker bytes and two code bytes. The code bytes may look like
    // letters, and changing them would turn it into another character. A sequence cut off by the
    // end of the text is mapped as plain bytes.
    if (static_cast<unsigned char>(s[i]) == os::kWideEscape1 && i + 3 < s.size() &&
        static_cast<unsigned char>(s[i + 1]) == os::kWideEscape2) {
      i += 3;  // wide characters stay as they are
      continue;
    }
    s[i] = static_cast<char>(f(static_cast<unsigned char>(s[i]), i));
  }
  return text_result(std::move(s));
}

// Text in an HTML document; with numeric, every character outside ASCII as &#N;.
std::string html_text(std::string_view s, bool numeric) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    // Without numeric, bytes from 128 up are copied unchanged, wide sequences included, since
    // their bytes pass through here one by one.
    if (!numeric || c < 128) {
      out += static_cast<char>(c);
      continue;
    }
    char32_t code = os::internal_to_unicode(c);
    if (c == os::kWideEscape1 && i + 3 < s.size() && static_cast<unsigned char>(s[i + 1]) == os::kWideEscape2) {
      // The low byte comes first: code bytes 0x22 0x21 give 0x2122, written as &#8482;.
      code = static_cast<unsigned char>(s[i + 2]) | (static_cast<unsigned char>(s[i + 3]) << 8);
      i += 3;
    }
    out += "&#" + std::to_string(code == 0 ? c : code) + ";";
  }
  return out;
}

Value code_page(BuiltinArgs& args, bool to_internal) {
  const std::string s = args.text();
  const int page = static_cast<int>(args.integer(0, 8));
  // These two pages need no conversion, so they work even when no hook is set.
  if (page == 0 || page == 6) return text_result(s);
  const auto& convert = builtin_hooks().convert_code_page;
  if (!convert) raise_error(kErrNotAvailable, std::string(args.function()));
  return text_result(convert(s, page, to_internal));
}

}  // namespace

// The numbering crosses over: e0 and e3 use Fold::letters, e1 and e2 use Fold::bytes, and e2 and
// e3 also pass trim.
Value fn_e0(BuiltinArgs& args) { return compare(args, Fold::letters, false); }
Value fn_e1(BuiltinArgs& args) { return compare(args, Fold::bytes, false); }
Value fn_e2(BuiltinArgs& args) { return compare(args, Fold::bytes, true); }
Value fn_e3(BuiltinArgs& args) { return compare(args, Fold::letters, true); }

// t0 and t4 use Fold::letters, t1 and t5 use Fold::bytes. t4 and t5 also trim the pattern's
// trailing blanks, and the r forms search from the end.
Value fn_t0(BuiltinArgs& args) { return search(args, Fold::letters, false, false); }
Value fn_t1(BuiltinArgs& args) { return search(args, Fold::bytes, false, false); }
Value fn_t4(BuiltinArgs& args) { return search(args, Fold::letters, true, false); }
Value fn_t5(BuiltinArgs& args) { return search(args, Fold::bytes, true, false); }
Value fn_t0r(BuiltinArgs& args) { return search(args, Fold::letters, false, true); }
Value fn_t1r(BuiltinArgs& args) { return search(args, Fold::bytes, false, true); }
Value fn_t4r(BuiltinArgs& args) { return search(args, Fold::letters, true, true); }
Value fn_t5r(BuiltinArgs& args) { return search(args, Fold::bytes, true, true); }
Value fn_t2(BuiltinArgs& args) { return set_search(args, false, false); }
Value fn_t3(BuiltinArgs& args) { return set_search(args, true, false); }
Value fn_t2r(BuiltinArgs& args) { return set_search(args, false, true); }
Value fn_t3r(BuiltinArgs& args) { return set_search(args, true, true); }

// Trailing blanks do not count, so "ab  " gives 2. The length is in bytes, so a wide character
// counts as four.
Value fn_strl(BuiltinArgs& args) {
  return integer_result(static_cast<std::int64_t>(trim_trailing_blanks(args.text()).size()));
}

Value fn_numb(BuiltinArgs& args) {
  const std::string s = args.text();
  // The cast keeps codes above 127 positive where char is signed; an empty text gives 0.
  return integer_result(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

Value fn_char(BuiltinArgs& args) { return text_result(std::string(1, static_cast<char>(args.integer(0, 255)))); }

// txnb: a number from the digits of a text; `-` makes it negative; the last `,` or `.`
// is the decimal point (earlier ones group digits).
Value fn_txnb(BuiltinArgs& args) {
  const std::string s = args.text();
  const std::size_t point = s.find_last_of(",.");
  Int128 v = 0;
  int places = 0, digits = 0;
  bool negative = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // The sign may stand anywhere among the digits, so "5-" reads as -5.
    if (c == '-') negative = true;
    if (c < '0' || c > '9') continue;
    if (digits == 36) break;  // more digits than any number holds
    // With at most 36 digits v stays below 10^36, so this cannot overflow 128 bits.
    v = v * 10 + (c - '0');
    ++digits;
    // Only digits after the last separator are decimals: "1.234,56" gives v = 123456 with 2
    // places, so 1234.56, while "1,234" reads as 1.234.
    if (point != std::string::npos && i > point) ++places;
  }
  // Decimals are given up one by one, cut and not rounded, until the value fits. If it is still
  // too large with no decimals left, the error below is raised.
  while (places > 0 && v > max_magnitude()) {
    v /= 10;
    --places;
  }
  if (v > max_magnitude()) raise_error(kErrParenthesis, "txnb(): " + s);
  if (places > kMaxPlaces) places = kMaxPlaces;
  return Value::of(Num::scaled_value(negative ? -v : v, places));
}

Value fn_lo(BuiltinArgs& args) { return map_bytes(args, [](unsigned char c, std::size_t) { return lower_byte(c); }); }
Value fn_up(BuiltinArgs& args) { return map_bytes(args, [](unsigned char c, std::size_t) { return upper_byte(c); }); }
// Only the byte at index 0 is raised. A text that starts with a blank therefore gets no capital,
// because its first letter is lowered like the others.
Value fn_uplo(BuiltinArgs& args) {
  return map_bytes(args, [](unsigned char c, std::size_t i) { return i == 0 ? upper_byte(c) : lower_byte(c); });
}

// se(s, from, count): count characters from position from (1-based), clipped to the text.
Value fn_se(BuiltinArgs& args) {
  const std::string s = args.text();
  const std::int64_t from = args.integer(1, INT32_MAX);
  const std::int64_t count = args.integer(0, INT32_MAX);
  // This test must come before substr, which throws when the start lies beyond the end. A count
  // that runs too far is simply clipped: "abc" from 2 for 5 gives "bc".
  if (static_cast<std::size_t>(from) > s.size()) return text_result("");
  return text_result(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count)));
}

// pa(s, n): the text cut or padded with blanks to n characters.
Value fn_pa(BuiltinArgs& args) {
  std::string s = args.text();
  s.resize(static_cast<std::size_t>(args.integer(0, 32767)), ' ');
  return text_result(std::move(s));
}

Value fn_htm(BuiltinArgs& args) { return text_result(html_text(args.text(), false)); }
Value fn_html(BuiltinArgs& args) { return text_result(html_text(args.text(), true)); }

// lnm(path): the name part of a path (after the last `\`, `/` or drive colon).
Value fn_lnm(BuiltinArgs& args) {
  const std::string s = args.text();
  const std::size_t cut = s.find_last_of("\\/:");
  // A path that ends in a separator gives an empty name, as substr may start exactly at the end.
  return text_result(cut == std::string::npos ? s : s.substr(cut + 1));
}

// conv goes from the internal set to the given page, cdpg from that page to the internal set.
Value fn_conv(BuiltinArgs& args) { return code_page(args, false); }
Value fn_cdpg(BuiltinArgs& args) { return code_page(args, true); }

}  // namespace telun::lang

namespace telun::lang {
namespace {

// The number with exactly `places` decimals, right-aligned in width (asterisks when it
// does not fit); grouped puts a blank between groups of three integer digits.
Value edit_number(BuiltinArgs& args, bool grouped) {
  const Num x = args.number();
  const std::size_t width = static_cast<std::size_t>(args.integer(1, 255));
  const int places = static_cast<int>(args.integer(0, 18));
  Num n = to_places(x, places, true);
  if (n.is_real()) n = Num::scaled_value(static_cast<Int128>(std::llround(n.d * std::pow(10.0, places))), places);
  std::string s = to_text(n);
  if (grouped) {
    // The minus sign is left out of the digit count, so "-123" does not get a blank after its
    // sign.
    const std::size_t sign = s[0] == '-' ? 1 : 0;
    std::size_t end = places > 0 ? s.find(number_settings().decimal_point) : s.size();
    // Works from the right, so inserted blanks never shift the part still to be grouped:
    // "-1234567" becomes "-1234 567", then "-1 234 567".
    for (std::size_t digits = end - sign; digits > 3; digits -= 3) {
      end -= 3;
      s.insert(end, 1, ' ');
    }
  }
  // Checked after grouping, so the blanks count towards the width: 1234 in width 4 without
  // decimals fits ed but gives "****" in eo.
  if (s.size() > width) return text_result(std::string(width, '*'));
  return text_result(std::string(width - s.size(), ' ') + s);
}

}  // namespace

Value fn_ed(BuiltinArgs& args) { return edit_number(args, false); }
Value fn_eo(BuiltinArgs& args) { return edit_number(args, true); }

}  // namespace telun::lang
