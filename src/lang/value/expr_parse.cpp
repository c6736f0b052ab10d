// expr_parse.cpp — parses expression and condition texts into node lists, and caches them.
#include <array>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "lang/value/eval_hooks.h"
#include "lang/value/expr_tree.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Internal stop flag: a `|` joins strings (string expressions).
constexpr unsigned kStringContext = 0x100;
// A third quote character beside `"` and `@`. Text bytes are cast to unsigned char before the
// comparison, because a plain char may be signed and would then never equal it.
constexpr unsigned char kQuoteAC = 0xAC;

bool name_char(char c);

// A word (case ignored) not followed by a name character.
bool eat_word(std::string_view t, std::size_t& p, const char* w) {
  // w must be in lower case: bit 0x20 is set in each text byte before comparing. The position
  // moves on success and stays put otherwise.
  const std::size_t n = std::strlen(w);
  if (t.size() < p + n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if ((t[p + i] | 0x20) != w[i]) return false;
  // Keeps `eq` from matching the start of a name such as `equal`.
  if (p + n < t.size() && name_char(t[p + n])) return false;
  p += n;
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool name_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return name_start(u) || is_digit(c);
}

// Recursive descent: expression, product and operand handle arithmetic in rising precedence, while
// condition, cond_term and comparison sit above them. Methods return node indexes. Kids are added
// before their parent, so a failed attempt is undone by shrinking the node list to its former size
// and setting p_ back.
class Parser {
 public:
  // t_ is a view of the tree's own text, so that text must be set before the parser is built and
  // must not change while it runs.
  Parser(Tree& tree) : tree_(tree), t_(tree.text) {}

  // One level of nesting (a parenthesis, a sign, `!`, a brace) while it is parsed.
  struct Deeper {
    // The destructor lowers the count also when an error unwinds, so the attempts that catch
    // RunError go on with the right depth. The limit is checked before counting, as a throwing
    // constructor runs no destructor.
    explicit Deeper(Parser& p) : depth(p.depth_) {
      if (depth >= kMaxExpressionNesting) raise_error(kErrTooComplex);
      ++depth;
    }
    ~Deeper() { --depth; }
    int& depth;
  };

  // Parses a left-associative chain: `a - b + c` becomes add(subtract(a, b), c). At the end p_
  // stands right after the last operand, before any blanks.
  int expression(unsigned stop) {
    int left = product(stop);
    for (;;) {
      const std::size_t save = p_;
      skip();
      if (p_ >= t_.size()) { p_ = save; return left; }
      const char c = t_[p_];
      // Whether blanks were skipped matters to ends(): after a blank, any character may end the
      // expression.
      const bool blank = p_ > save;
      if (c == '+' || c == '-') {
        ++p_;
        left = binary(c == '+' ? Op::add : Op::subtract, left, product(stop));
      } else if (c == '|' && !(stop & stop_at_compare) && next() != '|' &&
                 ((stop & kStringContext) || stringish(left))) {
        // A single `|` joins in a string context or when the left side is visibly a string.
        // Otherwise, and with stop_at_compare, it is left for condition() as an "or"; `||` is
        // never a join.
        ++p_;
        left = binary(Op::join, left, product(stop));
      } else {
        p_ = save;
        if (!ends(c, stop, blank)) raise_error(c == ')' ? kErrParenthesis : kErrOperator, std::string(t_.substr(p_)));
        return left;
      }
    }
  }

  // "And" and "or" share one precedence and group from the left: `a || b && c` becomes
  // both(either(a, b), c).
  int condition(bool inside_parens) {
    int left = cond_term();
    for (;;) {
      skip();
      Op op;
      // `.or.` is tried before `.or`, or its closing dot would be left in the text. These
      // spellings are matched in lower case, unlike the words that go through eat_word.
      if (eat("||") || eat(".or.") || eat(".or")) op = Op::either;
      else if (eat("&&") || eat(".and.") || eat(".and")) op = Op::both;
      else if (peek() == '|') ++p_, op = Op::either;
      else if (peek() == '&') ++p_, op = Op::both;
      else break;
      left = binary(op, left, cond_term());
    }
    // The caller has consumed the opening parenthesis; the closing one is required and consumed
    // here.
    if (inside_parens) {
      skip();
      if (peek() != ')') raise_error(kErrCloseParen, std::string(t_));
      ++p_;
    }
    return left;
  }

  std::size_t pos() const { return p_; }

 private:
  char peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
  char next() const { return p_ + 1 < t_.size() ? t_[p_ + 1] : '\0'; }
  void skip() { while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t')) ++p_; }
  // Matches the exact characters and moves p_ just on a match. A text that ends too early compares
  // unequal.
  bool eat(const char* s) {
    const std::size_t n = std::strlen(s);
    if (t_.compare(p_, n, s) != 0) return false;
    p_ += n;
    return true;
  }

  // Derives the numeric flag from the kids, which therefore must be in the tree already.
  // compile_numeric later relies on this flag.
  int add(Node n) {
    switch (n.op) {
      case Op::constant: n.numeric = n.value.is_number(); break;
      // The type of a variable is not known while parsing. It counts as a number here, and
      // run_fast gives up if it turns out to hold something else.
      case Op::variable: n.numeric = true; break;
      case Op::call:
        // A call is numeric when fast_arguments gave it a 64-bit form.
        n.numeric = n.fast != nullptr;
        for (const int k : n.kids) n.numeric = n.numeric && tree_.nodes[k].numeric;
        break;
      case Op::negate: case Op::add: case Op::subtract: case Op::multiply: case Op::divide:
        n.numeric = true;
        for (const int k : n.kids) n.numeric = n.numeric && tree_.nodes[k].numeric;
        break;
      default: break;
    }
    tree_.nodes.push_back(std::move(n));
    return static_cast<int>(tree_.nodes.size()) - 1;
  }
  int binary(Op op, int a, int b) {
    Node n;
    n.op = op;
    n.kids = {a, b};
    return add(std::move(n));
  }
  // Looks at the first operand of a chain of additions, so `"a" + "b" | c` joins. A variable on
  // the left does not count as a string.
  bool stringish(int node) const {
    while (tree_.nodes[node].op == Op::add) node = tree_.nodes[node].kids[0];
    const Node& n = tree_.nodes[node];
    return (n.op == Op::constant && n.value.is_string()) || n.op == Op::join;
  }

  // Whether c may end an expression here.
  static bool ends(char c, unsigned stop, bool blank) {
    // These characters end an expression in any context. A `)` or `/` does so when the caller
    // asked for it.
    switch (c) {
      case ';': case ',': case ':': case '?': case '}': case ']': return true;
      case ')': return stop & stop_at_paren;
      case '/': return stop & stop_at_slash;
      case '=': case '!': case '<': case '>': case '~': case '&': case '|':
        // `|` may end an expression anywhere; the other comparison characters need stop_at_compare
        // or a blank before them.
        return (stop & stop_at_compare) || c == '|' || blank;
      default: return blank;
    }
  }

  // With stop_at_slash a `/` is not division but stays for comparison(), where it separates two
  // values.
  int product(unsigned stop) {
    int left = operand(stop);
    for (;;) {
      const std::size_t save = p_;
      skip();
      const char c = peek();
      if (c == '*' || (c == '/' && !(stop & stop_at_slash))) {
        ++p_;
        left = binary(c == '*' ? Op::multiply : Op::divide, left, operand(stop));
      } else {
        p_ = save;
        return left;
      }
    }
  }

  int constant(Value v) {
    Node n;
    n.value = std::move(v);
    return add(std::move(n));
  }

  int quoted(char close) {
    // The opening and closing quote are the same character. For `"ab"` at p_ = 0 the end is 3,
    // which gives the two bytes from position 1.
    const std::size_t end = os::find_outside_wide(t_, close, p_ + 1);
    if (end == std::string_view::npos) raise_error(kErrOperator, std::string(t_.substr(p_)));
    const int n = constant(Value::of_text(std::string(t_.substr(p_ + 1, end - p_ - 1))));
    p_ = end + 1;
    return n;
  }

  // Skips a parenthesised argument text (quotes respected); p_ on the `(`.
  std::size_t matching_paren(std::size_t open) const {
    int depth = 0;
    for (std::size_t i = open; i < t_.size(); ++i) {
      const char c = t_[i];
      // A wide group is stepped over whole, so a byte inside it that looks like a quote or
      // parenthesis does not count.
      if (os::wide_group_at(t_, i)) {
        i += os::kWideGroupSize - 1;
      } else if (c == '"' || c == '@' || static_cast<unsigned char>(c) == kQuoteAC) {
        // A parenthesis between quotes is skipped with its string; an unclosed quote means that
        // there is no match.
        const std::size_t e = os::find_outside_wide(t_, c, i + 1);
        if (e == std::string_view::npos) return std::string_view::npos;
        i = e;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        // open must be on the `(`, which raises the depth to 1. In `f(g(1), 2)` the first `)`
        // brings it from 2 to 1 and the last one to 0.
        return i;
      }
    }
    return std::string_view::npos;
  }

  int operand(unsigned stop) {
    const Deeper deeper(*this);
    skip();
    const char c = peek();
    // Parentheses and braces pass on the string context alone. The other stop flags end there, so
    // in `x = (a/b)` the slash divides again.
    const unsigned inner = stop & kStringContext;
    // A sign directly before a digit or a dot is read as part of the number, so `-5` is one
    // constant and not a negate node.
    if ((c == '-' || c == '+') && (is_digit(next()) || next() == '.')) {
      Num num;
      if (parse_number(t_, p_, num)) return constant(Value::of(num));
    }
    if (c == '-' || c == '+') {
      ++p_;
      // The sign covers one operand: `-a * b` is (-a) * b. A plus adds no node.
      const int kid = operand(stop);
      if (c == '+') return kid;
      Node n;
      n.op = Op::negate;
      n.kids = {kid};
      return add(std::move(n));
    }
    Num num;
    if (parse_number(t_, p_, num)) return constant(Value::of(num));
    if (c == '"' || c == '@' || static_cast<unsigned char>(c) == kQuoteAC) return quoted(c);
    if (c == '(') {
      ++p_;
      const int e = expression(stop_at_paren | inner);
      skip();
      if (peek() != ')') raise_error(kErrParenthesis, std::string(t_));
      ++p_;
      return e;
    }
    if (c == '{') {
      ++p_;
      Node n;
      n.op = Op::choose;
      // The condition stops at the `?` by itself, since ends() accepts it in any context.
      const int cond = condition(false);
      skip();
      if (peek() != '?') raise_error(kErrConditional, std::string(t_));
      ++p_;
      const int a = expression(inner);
      skip();
      if (peek() != ':') raise_error(kErrConditional, std::string(t_));
      ++p_;
      const int b = expression(inner);
      skip();
      if (peek() != '}') raise_error(kErrConditional, std::string(t_));
      ++p_;
      n.kids = {cond, a, b};
      return add(std::move(n));
    }
    if (c == '<' || name_start(static_cast<unsigned char>(c))) {
      Node n;
      n.name = read_name(t_, p_);
      // No blanks are skipped here: the `(` or `{` must follow the name directly, or the name is a
      // plain variable.
      if (peek() == '(') {
        const std::size_t close = matching_paren(p_);
        if (close == std::string_view::npos) raise_error(kErrParenthesis, std::string(t_));
        n.op = Op::call;
        // The range excludes both parentheses. Evaluators can read the arguments from it, whether
        // or not fast_arguments parses them too.
        n.args_begin = p_ + 1;
        n.args_end = close;
        fast_arguments(n);
        p_ = close + 1;
      } else if (peek() == '{') {
        n.op = Op::element;
        ++p_;
        for (;;) {
          // A `,` or `}` ends each subscript in any context, so no stop flag is needed.
          n.kids.push_back(expression(stop_default));
          skip();
          if (peek() == ',') { ++p_; continue; }
          if (peek() == '}') { ++p_; break; }
          raise_error(kErrParenthesis, std::string(t_));
        }
      } else {
        n.op = Op::variable;
      }
      return add(std::move(n));
    }
    raise_error(kErrOperator, std::string(t_.substr(p_)));
  }

  // A built-in with a 64-bit form: its arguments parsed here as well, when they are as many
  // number expressions as it takes (otherwise the call keeps only its text).
  void fast_arguments(Node& n) {
    // The hook may be null; calls then keep their argument text alone.
    const auto fast_builtin = eval_hooks().fast_builtin;
    const FastBuiltin* f = fast_builtin ? fast_builtin(n.name) : nullptr;
    if (!f) return;
    const std::size_t save = p_, nodes = tree_.nodes.size();
    std::vector<int> kids;
    // An argument that does not parse as an expression is no error here, because a function may
    // read its raw text itself. Dropping the kids makes the call fall back to its text.
    try {
      p_ = n.args_begin;
      for (int k = 0; k < f->arity; ++k) {
        kids.push_back(expression(stop_at_paren));
        skip();
        if (k + 1 == f->arity) break;
        if (peek() != ',') break;
        ++p_;
      }
    } catch (const RunError&) {
      kids.clear();
    }
    // Ending exactly at the closing parenthesis rules out surplus arguments: with arity 2,
    // `f(1,2,3)` stops at the second comma. Too few arguments show in the count.
    const bool whole = static_cast<int>(kids.size()) == f->arity && p_ == n.args_end;
    bool numeric = whole;
    for (const int k : kids) numeric = numeric && tree_.nodes[k].numeric;
    if (numeric) {
      n.kids = std::move(kids);
      n.fast = f;
    } else {
      // Removes the nodes of the abandoned attempt, which nothing refers to.
      tree_.nodes.resize(nodes);
    }
    // operand() sets the position past the closing parenthesis afterwards.
    p_ = save;
  }

  int cond_term() {
    const Deeper deeper(*this);
    skip();
    // `!=` is excluded, as it is a comparison and not a negation.
    if (peek() == '!' && next() != '=') {
      ++p_;
      Node n;
      n.op = Op::negation;
      n.kids = {cond_term()};
      return add(std::move(n));
    }
    // A parenthesis may open a condition, as in `(a = 1) || b`, or an arithmetic group, as in `(a
    // + 1) * 2 = 6`. The condition is tried first; an error inside it, or an arithmetic or
    // comparison operator after it, sends the text to comparison() instead.
    if (peek() == '(') {
      const std::size_t save = p_;
      const std::size_t nodes = tree_.nodes.size();
      try {
        ++p_;
        const int group = condition(true);
        skip();
        const char c = peek();
        if (!(c == '+' || c == '-' || c == '*' || c == '/' || c == '=' || c == '<' || c == '>' || c == '~' ||
              (c == '!' && next() == '=')))
          return group;
      } catch (const RunError&) {
      }
      // Both the position and the nodes must go back. Leftover nodes would otherwise be compiled
      // by compile_numeric although the tree does not use them.
      p_ = save;
      tree_.nodes.resize(nodes);
    }
    return comparison();
  }

  bool word(const char* w) { return eat_word(t_, p_, w); }

  bool compare_op(Compare& op) { return read_compare(t_, p_, op); }

  int comparison() {
    skip();
    const std::size_t save = p_;
    // `true` and `false` are logical values when no comparison follows. In `true = x` the word is
    // read again as an ordinary name.
    for (const char* w : {"true", "false"}) {
      if (word(w)) {
        const std::size_t after = p_;
        Compare dummy;
        if (!compare_op(dummy)) {
          // compare_op may have moved over blanks although it found nothing, so the position is
          // set back to the end of the word.
          p_ = after;
          Node n;
          n.op = Op::truth;
          n.value = Value::of_logical(w[0] == 't');
          return add(std::move(n));
        }
        p_ = save;
      }
    }
    constexpr unsigned kItem = stop_at_compare | stop_at_paren;
    const int left = expression(kItem);
    Node n;
    // Without a comparison operator the expression stands alone as the condition.
    if (!compare_op(n.cmp)) {
      n.op = Op::lone;
      n.kids = {left};
      return add(std::move(n));
    }
    n.op = Op::compare;
    n.kids.push_back(left);
    // kids[0] is the left side, followed by pairs of values: `x = 1/5,9` gives x, 1, 5, 9, -1.
    for (;;) {
      n.kids.push_back(expression(kItem | stop_at_slash));
      skip();
      if (peek() == '/') {
        ++p_;
        n.kids.push_back(expression(kItem | stop_at_slash));
        skip();
      } else {
        // -1 marks a missing second value and keeps the pairs aligned. Code that walks the kids of
        // a compare node must test for it before using it as an index; add() and compile_numeric
        // skip such nodes because they are not numeric.
        n.kids.push_back(-1);
      }
      if (peek() != ',') break;
      ++p_;
    }
    return add(std::move(n));
  }

  Tree& tree_;
  std::string_view t_;
  std::size_t p_ = 0;
  int depth_ = 0;
};

// The bytes a parsed text holds beyond its text.
std::size_t bytes_of(const Tree& t) {
  std::size_t n = t.nodes.size() * sizeof(Node) + t.code.size() * sizeof(FastOp);
  for (const Node& node : t.nodes) n += node.name.size() + node.value.text.size() + node.kids.size() * sizeof(int);
  return n;
}
// The expression tree is left out, since the trees cache already counts it.
std::size_t bytes_of(const Assignment& a) {
  std::size_t n = a.targets.size() * sizeof(Assignment::Target);
  for (const auto& target : a.targets) n += target.name.size();
  return n;
}

// Parsed texts by their text and mode: a map that owns them, and in front of it a
// direct-mapped table of recent hits that is found with a few loads and one compare.
template <class T>
class TextCache {
 public:
  // Returns a pointer into the front table, or null. It holds until that entry is replaced or the
  // cache is cleared, so a caller that keeps the item longer must copy the shared_ptr.
  const std::shared_ptr<const T>* find(std::string_view text, unsigned mode) {
    Front& f = front_[slot(text, mode)];
    // Different texts can share an entry, so mode and full text are compared before it counts as a
    // hit.
    if (f.item && f.mode == mode && f.item->text == text) return &f.item;
    auto it = map_.find(key(text, mode));
    if (it == map_.end()) return nullptr;
    // The entry pushed out of the front table is still owned by the map.
    f = {it->second, mode};
    return &f.item;
  }
  const std::shared_ptr<const T>& insert(std::string_view text, unsigned mode, std::shared_ptr<const T> item) {
    // Every item keeps a copy of its text (the rest of a line), so the store is bounded by
    // its bytes; it is emptied only between evaluations (running ones use their trees).
    if ((map_.size() >= kCacheLimit || bytes_ >= kByteLimit) && evaluation_depth() == 0) clear();
    // The text is counted twice, once for the item's copy and once for the map key.
    bytes_ += 2 * text.size() + bytes_of(*item) + kEntryBytes;
    Front& f = front_[slot(text, mode)];
    // The front table takes its copy before the item is moved into the map; after the move, item
    // is empty.
    f = {item, mode};
    map_[key(text, mode)] = std::move(item);
    return f.item;
  }
  void clear() {
    map_.clear();
    for (Front& f : front_) f = {};
    bytes_ = 0;
  }
  std::size_t bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kCacheLimit = 100000;
  // 64 MiB, compared with the estimate in bytes_. The limits are tested before an insert, so the
  // last item may go beyond them.
  static constexpr std::size_t kByteLimit = std::size_t{64} << 20;
  static constexpr std::size_t kEntryBytes = 128;  // the map's node and the item's own parts
  static constexpr int kFrontBits = 10;
  struct Front {
    std::shared_ptr<const T> item;
    unsigned mode = 0;
  };
  // Reads at most 8 bytes; a shorter text leaves the remaining bytes zero.
  static std::uint64_t load(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n < 8 ? n : 8);
    return v;
  }
  // Mixes the length, the mode and up to three 8-byte samples: start, end and, beyond 16 bytes,
  // middle. For 20 bytes these cover 0-7, 12-19 and 6-13. Longer texts can differ between the
  // samples and share a slot, which the comparison in find() settles.
  static std::size_t slot(std::string_view t, unsigned mode) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    const std::size_t n = t.size();
    std::uint64_t h = (n * k) ^ mode;
    h = (h ^ load(t.data(), n)) * k;
    if (n > 8) h = (h ^ load(t.data() + n - 8, 8)) * k;
    if (n > 16) h = (h ^ load(t.data() + n / 2 - 4, 8)) * k;
    // The top 10 bits give an index from 0 to 1023, the size of the front table.
    return static_cast<std::size_t>(h >> (64 - kFrontBits));
  }
  // The mode's bytes lead the key, so one text parsed in two modes has two entries.
  static std::string key(std::string_view text, unsigned mode) {
    std::string k(reinterpret_cast<const char*>(&mode), sizeof mode);
    k.append(text);
    return k;
  }
  std::unordered_map<std::string, std::shared_ptr<const T>> map_;
  std::array<Front, std::size_t{1} << kFrontBits> front_{};
  std::size_t bytes_ = 0;
};

}  // namespace

struct ExpressionCaches {
  TextCache<Tree> trees;
  TextCache<Assignment> assignments;
};

// Defined where ExpressionCaches is complete, so code that holds the unique_ptr needs no more than
// a declaration of the struct.
void ExpressionCachesDeleter::operator()(ExpressionCaches* caches) const { delete caches; }

std::unique_ptr<ExpressionCaches, ExpressionCachesDeleter> new_expression_caches() {
  return std::unique_ptr<ExpressionCaches, ExpressionCachesDeleter>(new ExpressionCaches);
}

namespace {

// The caches belong to the current context, whose expressions pointer must be set before any
// lookup.
TextCache<Tree>& trees() { return current_context().expressions->trees; }
TextCache<Assignment>& assignments() { return current_context().expressions->assignments; }

// Gives each numeric subtree that is not part of a larger one its 64-bit code.
void compile_numeric(Tree& t) {
  // Marks the kids of numeric operators and calls, whose parent's code already covers them: `a + b
  // * 2` gets one piece of code, at the add node.
  std::vector<bool> inner(t.nodes.size(), false);
  for (const Node& n : t.nodes)
    if (n.numeric && n.op != Op::constant && n.op != Op::variable)
      for (const int k : n.kids) inner[k] = true;
  for (std::size_t i = 0; i < t.nodes.size(); ++i) {
    Node& n = t.nodes[i];
    if (!n.numeric || inner[i]) continue;
    // The start is taken before compiling. If that fails, the code list is unchanged and the node
    // keeps its default range; its subtrees are not tried on their own.
    const int begin = static_cast<int>(t.code.size());
    if (compile_fast(t, static_cast<int>(i), t.code)) {
      n.fast_begin = begin;
      n.fast_end = static_cast<int>(t.code.size());
    }
  }
}

}  // namespace

bool read_compare(std::string_view t, std::size_t& p, Compare& op) {
  while (p < t.size() && t[p] == ' ') ++p;
  struct Sym { const char* text; Compare op; };
  // Order matters: two-character symbols come before `=`, `<` and `>`, or `<=` would be read as
  // `<` with a stray `=` after it.
  static constexpr Sym kSymbols[] = {{"==", Compare::eq}, {"!=", Compare::ne}, {"<>", Compare::ne},
                                     {"<=", Compare::le}, {">=", Compare::ge}, {"~=", Compare::fold_case},
                                     {"~~", Compare::fold_all}, {"=", Compare::eq}, {"<", Compare::lt},
                                     {">", Compare::gt}};
  for (const Sym& s : kSymbols) {
    const std::size_t n = std::strlen(s.text);
    if (t.compare(p, n, s.text) == 0) { p += n; op = s.op; return true; }
  }
  // These go through eat_word, so case is ignored and `le` does not match the start of `length`.
  static constexpr Sym kWords[] = {{"eq", Compare::eq}, {"ne", Compare::ne}, {"lt", Compare::lt},
                                   {"le", Compare::le}, {"ge", Compare::ge}, {"gt", Compare::gt}};
  for (const Sym& w : kWords)
    if (eat_word(t, p, w.text)) { op = w.op; return true; }
  // Blanks skipped above stay skipped on failure; a caller that needs the old position must save
  // it.
  return false;
}


std::shared_ptr<const Tree> parse_expression(std::string_view text, unsigned stop) {
  auto tree = std::make_shared<Tree>();
  // The copy comes before the parser, which keeps a view of it.
  tree->text = std::string(text);
  Parser parser(*tree);
  tree->root = parser.expression(stop);
  // The number of characters consumed. Text after a permitted end is no error; the caller goes on
  // from there.
  tree->length = parser.pos();
  compile_numeric(*tree);
  tree->quick = quick_shape_of(*tree);
  return tree;
}

std::shared_ptr<const Tree> parse_condition(std::string_view text, bool inside_parens) {
  auto tree = std::make_shared<Tree>();
  tree->text = std::string(text);
  Parser parser(*tree);
  tree->root = parser.condition(inside_parens);
  tree->length = parser.pos();
  compile_numeric(*tree);
  tree->quick = quick_shape_of(*tree);
  return tree;
}

const std::shared_ptr<const Tree>& cached_expression(std::string_view text, unsigned stop) {
  if (const auto* hit = trees().find(text, stop)) return *hit;
  // If parsing raises an error, nothing is stored, and the same text is parsed again next time.
  return trees().insert(text, stop, parse_expression(text, stop));
}

const std::shared_ptr<const Tree>& cached_condition(std::string_view text, bool inside_parens) {
  // Conditions share the trees cache with expressions. The 0x1000 bit marks them, which makes the
  // modes 0x1000 and 0x1001.
  const unsigned mode = 0x1000u | (inside_parens ? 1u : 0u);
  if (const auto* hit = trees().find(text, mode)) return *hit;
  return trees().insert(text, mode, parse_condition(text, inside_parens));
}

const std::shared_ptr<const Assignment>& cached_assignment(std::string_view text, bool string_value) {
  const unsigned mode = string_value ? 1u : 0u;
  if (const auto* hit = assignments().find(text, mode)) return *hit;
  auto a = std::make_shared<Assignment>();
  a->text = std::string(text);
  std::size_t pos = 0;
  // Moves pos past the targets, and sets dynamic for texts whose targets cannot be stored here.
  // Such an entry keeps just its text and that flag.
  const std::vector<AssignTarget> targets = read_targets(text, pos, &a->dynamic);
  if (!a->dynamic) {
    for (const AssignTarget& t : targets) {
      a->targets.push_back({t.name, t.places, {}});
      // Keeps the largest number of places among the targets.
      a->places = std::max(a->places, t.places);
    }
    a->expr_offset = pos;
    // The right side is cached under its own text, so assignments with different targets and the
    // same remaining text share one tree. a->expr holds its own reference, which keeps the tree
    // alive if the trees cache is cleared.
    a->expr = cached_expression(text.substr(pos), string_value ? kStringContext : stop_default);
    // Marks the simple case: a number value, a single target, places still negative, and an
    // expression whose quick shape is at least quick_lone.
    a->quick_target = !string_value && a->targets.size() == 1 && a->places < 0 && a->expr->quick.kind >= quick_lone;
  }
  return assignments().insert(text, mode, std::move(a));
}

// An estimate from the sizes noted at insertion, not a measurement of the heap.
std::size_t expression_cache_bytes() { return trees().bytes() + assignments().bytes(); }

void clear_expression_cache() {
  // Does nothing while an evaluation runs, since callers may hold references into the front tables
  // that clearing would empty.
  if (evaluation_depth() > 0) return;
  trees().clear();
  assignments().clear();
}

}  // namespace telun::lang
