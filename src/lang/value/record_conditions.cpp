// record_conditions.cpp — compiling a record condition text into terms and testing records.
#include "lang/value/record_conditions.h"

#include <cctype>
#include <cstring>

#include "lang/value/decimal.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/expr_value.h"
#include "lang/value/letters.h"
#include "lang/value/variables.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Turns a record condition text into a flat list of terms, then tests that list against the bytes
// of the current records. compile_record_condition resolves each field through the FieldResolver,
// reads the operator and the values, and stores connectives and parentheses as flags and counts on
// the terms. record_matches walks the terms left to right, lets term_holds compare each field's
// bytes, and uses a stack of frames for the groups. The compiler keeps no field data, so one
// compiled condition can be tested against record after record.
void skip(std::string_view t, std::size_t& p) { while (p < t.size() && t[p] == ' ') ++p; }

// Digits held as text count as numeric too, so a field with 10 ranks above one with 9.
bool numeric(FieldKind k) { return k != FieldKind::text; }

// Decides whether two conditions separated only by a blank may be joined with "and". The cast
// matters: isalpha on a negative char is undefined.
bool starts_simple_condition(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '(' || c == '!' || c == '_' || c == '#' || u >= 0x80 || std::isalpha(u);
}

// The operators of the record conditions: those of the conditions, and `<<` and `>>` as
// the condition builder writes less and greater.
bool read_record_compare(std::string_view t, std::size_t& p, Compare& op) {
  // The doubled signs are tried before read_compare gets the text, so neither is read there as
  // something else. At the end of the text compare sees an empty piece and simply fails.
  skip(t, p);
  if (t.compare(p, 2, "<<") == 0) return p += 2, op = Compare::lt, true;
  if (t.compare(p, 2, ">>") == 0) return p += 2, op = Compare::gt, true;
  return read_compare(t, p, op);
}

// The prefixes + and - are stored on the term, not on the value, so one set by any value of a list
// applies to the whole list. They are read in that order: in "-+ab" the plus belongs to the text.
TermValue read_value(std::string_view t, std::size_t& p, Term& term) {
  TermValue v;
  skip(t, p);
  if (p < t.size() && t[p] == '"') {
    ++p;
    if (p < t.size() && t[p] == '+') term.exact = true, ++p;
    if (p < t.size() && t[p] == '-') term.anywhere = true, ++p;
    const std::size_t end = os::find_outside_wide(t, '"', p);
    if (end == std::string_view::npos) raise_error(kErrOperator, std::string(t.substr(p)));
    v.text = std::string(t.substr(p, end - p));
    if (term.anywhere) while (!v.text.empty() && v.text.back() == ' ') v.text.pop_back();
    p = end + 1;
  } else if (numeric(term.field.kind)) {
    // Stopping at a slash leaves it for the compiler, which reads it as the separator between the
    // two bounds of a range.
    v.num = eval_number(t, p, -1, stop_at_compare | stop_at_paren | stop_at_slash);
  } else {
    v.text = eval_string(t, p, stop_at_compare | stop_at_paren | stop_at_slash);
  }
  return v;
}

// A record shorter than the descriptor expects gives a cut field, or an empty one when the offset
// lies past its end. The comparisons must therefore cope with fewer bytes than field.length.
std::string_view field_bytes(const Term& term, RecordSource& records) {
  const std::string_view rec = records.record(term.field.file, term.field.extended);
  if (term.field.offset >= rec.size()) return {};
  return rec.substr(term.field.offset, std::min<std::size_t>(term.field.length, rec.size() - term.field.offset));
}

// Missing bytes never stop a test: a stored number that is cut short counts as zero, and the
// fixed-size kinds start from zero and copy only what is there. An integer of 1250 with 2 places
// means 12.50.
Num field_number(const Term& term, std::string_view b) {
  const int places = term.field.places;
  switch (term.field.kind) {
    case FieldKind::number:
      if (b.size() >= static_cast<std::size_t>(number_format().size()))
        return decode_bytes(reinterpret_cast<const std::uint8_t*>(b.data()));
      return {};
    case FieldKind::int32: {
      std::int32_t v = 0;
      std::memcpy(&v, b.data(), std::min<std::size_t>(4, b.size()));
      return Num::scaled_value(v, places);
    }
    case FieldKind::int16: {
      std::int16_t v = 0;
      std::memcpy(&v, b.data(), std::min<std::size_t>(2, b.size()));
      return Num::scaled_value(v, places);
    }
    case FieldKind::real: {
      double d = 0;
      std::memcpy(&d, b.data(), std::min<std::size_t>(8, b.size()));
      return Num::real_value(d, places);
    }
    default: {
      // Digits as text: leading blanks are skipped, and a blank or unreadable field counts as
      // zero. The decimals come from the text itself, not from the descriptor's places.
      std::string digits(b);
      std::size_t p = digits.find_first_not_of(' ');
      Num n;
      if (p == std::string::npos || !parse_number(digits, p, n)) return {};
      return n;
    }
  }
}

// Text criterion: the value at the start of the field (or anywhere), `?` any character.
// Without `+` both sides are compared folded (lower case, no accents).
int text_compare(const Term& term, std::string_view field, std::string_view value) {
  const unsigned char* fold = term.exact ? nullptr : base_lower_table();
  const auto f_at = [&](std::size_t i) {
    const auto c = static_cast<unsigned char>(field[i]);
    return fold ? fold[c] : c;
  };
  const auto v_at = [&](std::size_t i) {
    const auto c = static_cast<unsigned char>(value[i]);
    return fold ? fold[c] : c;
  };
  // A search has no order, only found (0) or not found (1). An empty value is found in every
  // field, and a value longer than the field never is, because the loop bound is already false at
  // position 0.
  if (term.anywhere) {
    if (value.empty()) return 0;
    const unsigned char first = v_at(0);
    const bool first_any = value[0] == '?';
    for (std::size_t at = 0; at + value.size() <= field.size(); ++at) {
      if (!first_any && f_at(at) != first) continue;
      std::size_t i = 1;
      while (i < value.size() && (value[i] == '?' || f_at(at + i) == v_at(i))) ++i;
      if (i == value.size()) return 0;
    }
    return 1;
  }
  // The field's start against the whole value: a field that begins with the value matches.
  const std::size_t fe = field.size(), ve = value.size();
  // Only the common length is compared. Field "abc" against value "ab" gives 0, against "abd" it
  // gives -1, and field "ab" against "abc" gives -1 because the field ran out first.
  for (std::size_t i = 0; i < std::min(fe, ve); ++i) {
    if (value[i] == '?') continue;
    const unsigned char a = f_at(i), b = v_at(i);
    if (a != b) return a < b ? -1 : 1;
  }
  return fe < ve ? -1 : 0;
}

// The values are alternatives, and the first that holds decides. Field 2 against the list 1,2 with
// "equal" fails on 1 and holds on 2. The term's negation is not applied here but by
// record_matches, to the outcome of the whole list.
bool term_holds(const Term& term, RecordSource& records) {
  const std::string_view bytes = field_bytes(term, records);
  const bool is_num = numeric(term.field.kind);
  const Num fnum = is_num ? field_number(term, bytes) : Num{};
  for (const TermValue& v : term.values) {
    const int lo = is_num ? compare(fnum, v.num) : text_compare(term, bytes, v.text);
    // Both bounds are inclusive, and any operator but "not equal" asks for inside. As text matches
    // by its beginning, the range "a"/"c" also takes in a field "cz": against "c" it compares as
    // 0.
    if (v.ranged) {
      const int hi = is_num ? compare(fnum, v.num_high) : text_compare(term, bytes, v.high);
      const bool inside = lo >= 0 && hi <= 0;
      if (term.op == Compare::ne ? !inside : inside) return true;
    } else if (order_holds(term.op, lo)) {
      return true;
    }
  }
  return false;
}

// Checks the hooks itself, so callers may call it freely. A caller that must first build its text
// should test for tracing on its own.
void trace(std::string_view s) {
  const EvalHooks& h = eval_hooks();
  if (h.trace && h.tracing && h.tracing()) h.trace(s);
}

}  // namespace

RecordCondition compile_record_condition(std::string_view t, std::size_t& p, FieldResolver& fields) {
  RecordCondition cond;
  int depth = 0;
  // The connective is read after one term but belongs to the next: in a|b the or flag ends up on
  // b.
  std::uint16_t pending = 0;
  for (;;) {
    skip(t, p);
    std::uint16_t flags = pending;
    pending = 0;
    // Each ! toggles the flag, so two cancel out, and so do a ! before the name and the builder's
    // - after it.
    while (p < t.size() && (t[p] == '(' || t[p] == '!')) {
      if (t[p] == '(') flags |= kTermOpen, ++depth;   // nested opens: one per term keeps it simple
      else flags ^= kTermNot;
      ++p;
      skip(t, p);
    }
    Term term;
    const std::string name = read_name(t, p);
    const auto field = fields.field(name);
    if (!field) raise_error(kErrNoSuchVariable, name);
    term.field = *field;
    skip(t, p);
    if (p < t.size() && t[p] == '-') flags ^= kTermNot, ++p;  // the builder's negated list or interval
    if (!read_record_compare(t, p, term.op)) raise_error(kErrOperator, std::string(t.substr(p)));
    for (;;) {
      TermValue v = read_value(t, p, term);
      skip(t, p);
      if (p < t.size() && t[p] == '/') {
        ++p;
        // The upper bound is read into a copy of the term, so that a + or - in front of it does
        // not change how the term compares.
        Term dummy = term;
        TermValue h = read_value(t, p, dummy);
        v.ranged = true;
        v.high = h.text;
        v.num_high = h.num;
        skip(t, p);
      }
      term.values.push_back(std::move(v));
      if (p < t.size() && t[p] == ',') { ++p; continue; }
      break;
    }
    // The flags start at 0x0100 and leave the low byte to the kind: a text field (1) joined by or
    // (0x0200) gives 0x0201.
    term.word = static_cast<std::uint16_t>(static_cast<std::uint16_t>(term.field.kind) | flags |
                                           (term.field.extended ? kTermExtended : 0));
    skip(t, p);
    while (p < t.size() && t[p] == ')' && depth > 0) ++term.closes, --depth, ++p, skip(t, p);
    if (term.closes) term.word |= kTermClose;
    cond.terms.push_back(std::move(term));
    skip(t, p);
    // The loop above takes a closing parenthesis only while a group is open, so one that is left
    // here closes the whole condition.
    if (p < t.size() && t[p] == ')') { ++p; break; }
    if (p < t.size() && t[p] == ';') { ++p; break; }  // the end of a builder's text
    if (p >= t.size()) raise_error(kErrParenthesis, std::string(t));
    // The doubled signs must be tried before the single ones, or the second sign would be left in
    // front of the next field name.
    if (t.compare(p, 2, "||") == 0) p += 2, pending = kTermOr;
    else if (t[p] == '|') p += 1, pending = kTermOr;
    else if (t.compare(p, 2, "&&") == 0) p += 2;
    else if (t[p] == '&') p += 1;
    else if (!starts_simple_condition(t[p])) raise_error(kErrOperator, std::string(t.substr(p)));
    // otherwise the next simple condition follows after a blank: joined with "and"
  }
  // Only the exit at the semicolon can arrive here with a group still open.
  if (depth != 0) raise_error(kErrParenthesis, std::string(t));
  return cond;
}

// Only computes a size, nothing is written. With 12-byte numbers, one integer term with one value
// takes 2 + 16 + 2 + 12 = 32 bytes, and 44 when the value is a range.
std::size_t compiled_size(const RecordCondition& cond) {
  std::size_t bytes = 2;  // the end word
  for (const Term& term : cond.terms) {
    bytes += 16;  // kind and flags, file, offset, length, operator, value count
    for (const TermValue& v : term.values)
      bytes += 2 + (numeric(term.field.kind) ? (v.ranged ? 2 : 1) * number_format().size()
                                              : v.text.size() + v.high.size() + (v.ranged ? 2 : 1));
  }
  return bytes;
}

bool record_matches(const RecordCondition& cond, RecordSource& records) {
  // What was known when a group opened: the result so far, how the group joins it, and whether
  // there was nothing before it to join.
  struct Frame { bool value; bool is_or; bool first; };
  // Kept between calls so that testing a record allocates nothing.
  thread_local std::vector<Frame> stack;
  // The stack outlives the call, so frames left by a call that ended in an error must go.
  stack.clear();
  const EvalHooks& hooks = eval_hooks();
  const bool tracing = hooks.trace && hooks.tracing && hooks.tracing();
  bool result = true;
  bool first = true;
  for (const Term& term : cond.terms) {
    const bool is_or = term.word & kTermOr;
    if (!first) trace(is_or ? "Or" : "And");
    bool join_or = is_or;
    if (term.word & kTermOpen) {
      trace("Log (");
      stack.push_back({result, join_or, first});
      // The first term inside a group starts a new result; the outer one waits in the frame.
      first = true;
    }
    if (tracing) {
      char where[32];
      std::snprintf(where, sizeof where, "q[%02d][%03u:%03u]", term.field.file, term.field.offset, term.field.length);
      trace(where);
    }
    bool v = term_holds(term, records);
    if (term.word & kTermNot) v = !v;
    trace(v ? "TRUE " : "FALSE");
    // And and or have equal rank and apply from left to right: true | true & false is false. Every
    // term is tested, even when the result can no longer change.
    result = first ? v : (join_or ? (result || v) : (result && v));
    first = false;
    // One term can carry several closes but pushes at most one frame, so the count may exceed the
    // stack and the loop also ends when it is empty.
    for (int c = 0; c < term.closes && !stack.empty(); ++c) {
      trace("Log )");
      const Frame f = stack.back();
      stack.pop_back();
      if (!f.first) result = f.is_or ? (f.value || result) : (f.value && result);
    }
  }
  trace(result ? "True" : "False");
  return result;
}

}  // namespace telun::lang
