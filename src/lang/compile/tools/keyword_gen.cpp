// keyword_gen.cpp — checks the keyword table and writes what the build makes of it: the
// match rows, the names of classes and commands, and the commands' traits.
//
//   keyword_gen keywords.tbl OUT_DIR
//
// Writes keyword_rows.inc, keyword_classes.inc, keyword_ids.inc, keyword_traits.inc and keyword_limits.inc into
// OUT_DIR (a file is rewritten only when its text changes). A bad line stops with
// "keywords.tbl:LINE: what is wrong" and exit code 1, so that it fails the build.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the keyword table into class descriptions and command rows, checks them, and writes five
// C++ fragments for the build. A class line must stand above its rows, because a row's name may
// take the class's prefix. Checks that need the whole table, such as clashing names and bang
// targets, run once reading is done. An error ends the program at once and the files are written
// last, so a bad table leaves the old output untouched. The later maps and the sorted list hold
// pointers into the row list, which must not grow after they are made.
constexpr int kMaxClass = 31;
// Measured on the keyword as matched, after a closing `^` has been taken off.
constexpr std::size_t kMaxKeywordLength = 32;

// The words allowed after `opens=`. Each is written out as `Opens::` and the word, so a new one
// needs an enumerator of the same name.
const std::set<std::string> kBlocks = {"module", "table", "print_list", "macro", "menu", "data", "raw_rows"};

// Derived names become enumerators, which cannot be C++ keywords; `.if` therefore gives `if_`.
const std::set<std::string> kCppWords = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class",
    "const", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export",
    "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "not", "operator", "or", "private", "protected", "public", "register",
    "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw",
    "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "while", "xor"};

// Characters of a keyword that cannot stand in a name, spelled as words.
const std::map<char, std::string> kSpelled = {
    {'%', "pct"},   {'#', "hash"}, {'$', "dollar"}, {'!', "bang"},  {'\\', "bslash"}, {'+', "plus"},
    {'-', "minus"}, {'=', "eq"},   {'<', "lt"},     {'>', "gt"},    {'&', "amp"},     {'|', "bar"},
    {'/', "slash"}, {'@', "at"},   {';', "semi"},   {'.', "dot"},   {'~', "tilde"},   {' ', ""},
    {'(', ""},      {')', ""}};

// The block, raw-row and not-statement flags are defaults for the whole class and reach the
// generated traits. `yields` only affects the order of match rows with equal text.
struct ClassLine {
  int number = -1;
  std::string name, prefix;
  bool yields = false, not_statement = false, raw_rows = false;
  std::string opens;
  int line = 0;
};

// One spelling of a command; several rows may share a class and code. An empty `opens` or `bang`
// means not given, and `bang` holds the name of another command until the traits are written.
struct Row {
  std::string text;  // as matched
  int cls = 0, code = 0;
  bool alone = false;
  std::string name;
  // Traits, which every spelling of a command must give alike.
  bool blanks = false, raw_rows = false;
  std::string opens, bang;
  int line = 0;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
  std::cerr << file << ":" << line << ": " << what << "\n";
  std::exit(1);
}

// Takes one to three digits and nothing else, so stoi cannot throw; `007` gives 7, while a sign is
// refused. `out` is unchanged on failure.
bool parse_int(const std::string& s, int& out) {
  if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  out = std::stoi(s);
  return true;
}

bool is_identifier(const std::string& s) {
  if (s.empty() || !(std::islower(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// `~` stands for a backslash unless a `=` or `~` follows it; such a pair is kept as written.
std::string expand_marks(std::string raw, bool& alone) {
  // A final `^` is a flag, not part of the keyword, and has to go before the length is checked and
  // the marks are expanded.
  alone = !raw.empty() && raw.back() == '^';
  if (alone) raw.pop_back();
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // `~a` becomes a backslash and `a`, while `~=` and `~~` stay as they are.
    if (raw[i] == '~' && !(i + 1 < raw.size() && (raw[i + 1] == '=' || raw[i + 1] == '~'))) {
      out += '\\';
    } else {
      out += raw[i];
      // Taking the second character of the pair here keeps it from being read as a mark of its
      // own; otherwise the second `~` of `~~a` would turn into a backslash.
      if (raw[i] == '~') out += raw[++i];
    }
  }
  return out;
}

// The name rule: a leading `.` or `%` is dropped, letters, digits and `_` stay, other
// characters are spelled as words (brackets and blanks only part words), words are joined
// by one `_`, the class's prefix goes in front, and a C++ word gets a `_` after it.
bool derive_name(const std::string& text, const std::string& prefix, std::string& out) {
  std::string body;
  std::size_t i = (!text.empty() && (text[0] == '.' || text[0] == '%')) ? 1 : 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      body += c;
      continue;
    }
    const auto it = kSpelled.find(c);
    if (it == kSpelled.end()) return false;
    // The underscores on both sides keep words apart, and the joining below cuts each run to one:
    // `##` gives `_hash__hash_` and then `hash_hash`.
    body += '_' + it->second + '_';
  }
  std::string joined;
  for (const char c : body)
    if (c != '_' || (!joined.empty() && joined.back() != '_')) joined += c;
  while (!joined.empty() && joined.back() == '_') joined.pop_back();
  // A keyword of only brackets, blanks or underscores leaves nothing to name it by, so its row has
  // to give `name=`.
  if (joined.empty()) return false;
  out = prefix + joined;
  // Tested with the prefix in front, since the whole name is what must not be a C++ word.
  if (kCppWords.count(out)) out += '_';
  return true;
}

std::vector<std::string> words_of(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Reads a flag word `key` or `key=value` into key and value.
void split_flag(const std::string& w, std::string& key, std::string& value) {
  // Splits at the first `=`, so the value may hold more of them. Without one, substr takes the
  // whole word as the key and the value is empty.
  const std::size_t eq = w.find('=');
  key = w.substr(0, eq);
  value = eq == std::string::npos ? std::string() : w.substr(eq + 1);
}

void write_if_changed(const std::string& path, const std::string& text) {
  // Leaving an equal file alone keeps its time stamp, so a build that goes by time stamps does not
  // recompile what includes it. Binary mode makes the comparison byte for byte.
  std::ifstream old(path, std::ios::binary);
  std::stringstream had;
  had << old.rdbuf();
  // A missing file leaves the stream failed, so it is written whatever the text is.
  if (old && had.str() == text) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::cerr << "keyword_gen: cannot write " << path << "\n";
    std::exit(1);
  }
}

// Makes a C++ string literal. The text is also put into `//` comments, where the closing quote
// keeps a final backslash from joining the next line to the comment.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The same formula as in the generated switch: class 30 with code 5 gives 7685.
int key_of(int cls, int code) { return cls << 8 | code; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: keyword_gen keywords.tbl OUT_DIR\n";
    return 2;
  }
  const std::string file = argv[1];
  std::ifstream in(file);
  if (!in) fail(file, 0, "cannot read the table");

  std::map<int, ClassLine> classes;
  std::vector<Row> rows;
  std::string line;
  // Remarks are counted as well, so the number in a message is the line's place in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    // With CR LF line ends the CR would otherwise become part of an unquoted keyword that ends its
    // line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("class ", 0) == 0) {
      const auto w = words_of(line);
      ClassLine c;
      c.line = number;
      if (w.size() < 3 || !parse_int(w[1], c.number) || c.number > kMaxClass) fail(file, number, "expected: class NUMBER NAME [FLAG...]");
      c.name = w[2];
      if (!is_identifier(c.name)) fail(file, number, "class name must be a lower-case identifier: " + c.name);
      if (classes.count(c.number)) fail(file, number, "class " + w[1] + " described twice");
      for (std::size_t i = 3; i < w.size(); ++i) {
        std::string key, value;
        split_flag(w[i], key, value);
        // The prefix must end in `_`, because derive_name puts it straight in front of the name.
        // Flags without a value are compared as whole words, so `yields=1` is refused.
        if (key == "prefix" && is_identifier(value) && value.back() == '_') c.prefix = value;
        else if (key == "opens" && kBlocks.count(value)) c.opens = value;
        else if (w[i] == "yields") c.yields = true;
        else if (w[i] == "not_statement") c.not_statement = true;
        else if (w[i] == "raw_rows") c.raw_rows = true;
        else fail(file, number, "unknown class flag: " + w[i]);
      }
      for (const auto& [n, other] : classes)
        if (other.name == c.name) fail(file, number, "class name used twice: " + c.name);
      classes[c.number] = c;
      continue;
    }
    // A row has to start with a digit in the first column; an indented one is passed over as a
    // remark.
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;  // a remark

    Row r;
    r.line = number;
    std::istringstream fields(line);
    std::string cls_text, code_text;
    fields >> cls_text >> code_text;
    if (!parse_int(cls_text, r.cls) || !parse_int(code_text, r.code)) fail(file, number, "expected: CLASS CODE KEYWORD [FLAG...]");
    if (!classes.count(r.cls)) fail(file, number, "class " + cls_text + " has no class line above it");
    std::string rest;
    std::getline(fields, rest);
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string::npos) fail(file, number, "keyword missing");
    rest = rest.substr(start);
    std::string raw;
    // Quotes allow a keyword to hold blanks. There is no escape for a quote inside, so the next
    // quote always ends it.
    if (rest[0] == '"') {
      const std::size_t close = rest.find('"', 1);
      if (close == std::string::npos || close == 1) fail(file, number, "unclosed or empty quoted keyword");
      raw = rest.substr(1, close - 1);
      rest = rest.substr(close + 1);
      if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') fail(file, number, "a blank must follow the quoted keyword");
    } else {
      const std::size_t end = rest.find_first_of(" \t");
      raw = rest.substr(0, end);
      rest = end == std::string::npos ? std::string() : rest.substr(end);
    }
    r.text = expand_marks(raw, r.alone);
    if (r.text.empty() || r.text.size() > kMaxKeywordLength)
      fail(file, number, "keyword must hold 1 to " + std::to_string(kMaxKeywordLength) + " characters");
    for (const char c : r.text)
      if (c >= 'A' && c <= 'Z') fail(file, number, "keywords are written in lower case");
    for (const auto& w : words_of(rest)) {
      std::string key, value;
      split_flag(w, key, value);
      if (key == "name" && is_identifier(value)) r.name = value;
      else if (key == "opens" && kBlocks.count(value)) r.opens = value;
      else if (key == "bang" && is_identifier(value)) r.bang = value;
      else if (w == "blanks") r.blanks = true;
      else if (w == "raw_rows") r.raw_rows = true;
      else fail(file, number, "unknown flag: " + w);
    }
    const ClassLine& c = classes[r.cls];
    // A name given with `name=` is used as it stands, without the class's prefix.
    if (r.name.empty() && !derive_name(r.text, c.prefix, r.name))
      fail(file, number, "no name can be made of this keyword: give one with name=");
    rows.push_back(r);
  }

  // Names: one per command; the spellings of one command may share one.
  std::map<std::string, const Row*> by_name;
  std::map<int, const Row*> first_of;
  std::set<std::pair<std::string, int>> texts;
  for (const Row& r : rows) {
    // The same text may stand in two classes; the sort below settles which row comes first.
    if (!texts.insert({r.text, r.cls}).second) fail(file, r.line, "keyword " + r.text + " twice in its class");
    auto [it, fresh] = by_name.insert({r.name, &r});
    // Two spellings of one command may share a name, but two commands may not, since the name
    // could then have only one of their values.
    if (!fresh && key_of(it->second->cls, it->second->code) != key_of(r.cls, r.code))
      fail(file, r.line, "name " + r.name + " already stands for line " + std::to_string(it->second->line) + ": give one with name=");
    // The traits are written from the first row of each command, so flags that differ on a later
    // spelling would be lost without this check.
    auto [f, first] = first_of.insert({key_of(r.cls, r.code), &r});
    if (!first && (f->second->blanks != r.blanks || f->second->raw_rows != r.raw_rows ||
                   f->second->opens != r.opens || f->second->bang != r.bang))
      fail(file, r.line, "the spellings of one command must give the same flags (see line " + std::to_string(f->second->line) + ")");
  }
  // A pass of its own, because `bang=` may name a command further down the table.
  for (const Row& r : rows)
    if (!r.bang.empty() && !by_name.count(r.bang)) fail(file, r.line, "bang= names no command: " + r.bang);

  // Match rows: by text in byte order; of equal texts, a yielding class comes last.
  std::vector<const Row*> sorted;
  for (const Row& r : rows) sorted.push_back(&r);
  // For equal texts false sorts before true, so the row of the class that does not yield comes
  // first; if both are alike, the stable sort keeps the table's order.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Row* a, const Row* b) {
    if (a->text != b->text) return a->text < b->text;
    return classes[a->cls].yields < classes[b->cls].yields;
  });
  std::ostringstream match;
  match << "// Made by keyword_gen from keywords.tbl: {text, class, code, alone}, sorted for matching.\n";
  for (const Row* r : sorted)
    match << "{" << quoted(r->text) << ", " << r->cls << ", " << r->code << ", " << (r->alone ? "true" : "false") << "},\n";

  std::ostringstream class_names;
  class_names << "// Made by keyword_gen from keywords.tbl: the command classes.\n";
  for (const auto& [n, c] : classes) class_names << c.name << " = " << n << ",\n";

  std::ostringstream ids;
  ids << "// Made by keyword_gen from keywords.tbl: one name per keyword, class << 8 | code.\n";
  std::set<std::string> written;
  int max_code = 0;
  std::size_t longest = 0;
  for (const Row& r : rows) {
    max_code = std::max(max_code, r.code);
    longest = std::max(longest, r.text.size());
    // A name shared by two spellings must be written once, as an enumerator cannot be declared
    // twice. Spellings with different names each get a line, with equal values.
    if (written.insert(r.name).second) ids << r.name << " = " << key_of(r.cls, r.code) << ",  // " << quoted(r.text) << "\n";
  }

  std::ostringstream traits;
  traits << "// Made by keyword_gen from keywords.tbl: the body of command_traits(cls, code).\n";
  auto opens_of = [](const std::string& s) { return "Opens::" + (s.empty() ? std::string("nothing") : s); };
  traits << "switch (cls << 8 | code) {\n";
  for (const auto& [key, r] : first_of) {
    // A command without flags of its own gets no case here and falls through to the switch on its
    // class.
    if (!r->blanks && !r->raw_rows && r->opens.empty() && r->bang.empty()) continue;
    const ClassLine& c = classes[r->cls];
    // This case returns before the class switch is reached, so the class's traits have to be
    // merged in: raw rows hold if either gives them, and the command's own `opens` wins over the
    // class's.
    traits << "  case " << key << ": return {" << (r->blanks ? "true" : "false") << ", "
           << (r->raw_rows || c.raw_rows ? "true" : "false") << ", "
           << opens_of(r->opens.empty() ? c.opens : r->opens) << ", " << (c.not_statement ? "false" : "true") << ", "
           << (r->bang.empty() ? "0" : std::to_string(key_of(by_name[r->bang]->cls, by_name[r->bang]->code)))
           << "};  // " << quoted(r->text) << "\n";
  }
  traits << "  default: break;\n}\nswitch (cls) {\n";
  for (const auto& [n, c] : classes) {
    // Classes with nothing to say share the default, which returns the traits as their type
    // initialises them.
    if (!c.raw_rows && c.opens.empty() && !c.not_statement) continue;
    traits << "  case " << n << ": return {false, " << (c.raw_rows ? "true" : "false") << ", " << opens_of(c.opens)
           << ", " << (c.not_statement ? "false" : "true") << ", 0};  // " << c.name << "\n";
  }
  traits << "  default: return {};\n}\n";

  const std::string out = argv[2];
  write_if_changed(out + "/keyword_rows.inc", match.str());
  write_if_changed(out + "/keyword_classes.inc", class_names.str());
  write_if_changed(out + "/keyword_ids.inc", ids.str());
  write_if_changed(out + "/keyword_traits.inc", traits.str());
  write_if_changed(out + "/keyword_limits.inc", "// Made by keyword_gen from keywords.tbl.\n"
                   "inline constexpr int kHighestKeywordCode = " + std::to_string(max_code) + ";\n"
                   "inline constexpr std::size_t kLongestKeyword = " + std::to_string(longest) + ";\n");
  return 0;
}
