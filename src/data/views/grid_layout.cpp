// grid_layout.cpp — the layout file's lines:
//   STYLE|STYLE,LLLL#,TTTT#,WWWW#,HHHH#,<AAAAA>,<AAAAA>,"heading","footer")}
//   {<ccc>,<ccc>,<ccc>,<ccc>,<ccc>,<ccccc>,<ccc>,<ccc>}
//   {sk:FIXED,ng:NEGATED,uc:"user condition"}
//   FIELD,"title",WIDTH[,hl][,pt][,kj:DIRECTION,kk:RANK][,co:KIND[,np],hv:"value"...]
// one column line per column in their order. Texts are in double quotes with a quote doubled.
#include "data/views/grid_layout.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/views/grid_options.h"
#include "platform/os/files.h"

namespace telun::data::views {
namespace {

// Converts a GridLayout to the lines of the layout file and back. layout_text writes the window,
// colour and view lines and then one line per column. parse_layout takes them in that order, each
// line through its own Reader, and adds the structure's unnamed fields at the end. The writer and
// the parsers share the number formats, option keys and condition codes, so a change to one side
// needs the same change on the other. The file functions only wrap these two conversions.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// The format must take exactly one long; the result is cut at 31 characters.
std::string number(const char* format, long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Keeps the low nine bits, which fill three octal digits: 31 is written `<037>`.
std::string octal3(std::uint16_t v) { return number("<%03lo>", static_cast<long>(v & 0777)); }

// A cursor over one line of the file.
struct Reader {
  // Held by reference, so the line must outlive the Reader.
  const std::string& line;
  std::size_t pos = 0;
  // Steps past the character only on a match, so a failed test leaves the cursor in place for
  // another try.
  bool at(char c) {
    if (pos < line.size() && line[pos] == c) return ++pos, true;
    return false;
  }
  bool end() const { return pos >= line.size(); }
  // Without digits it returns 0 and reports no failure; callers notice through the separator they
  // expect next.
  long integer() {
    long v = 0;
    bool negative = at('-');
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') v = v * 10 + (line[pos++] - '0');
    return negative ? -v : v;
  }
  // False without an opening quote, with nothing consumed and out untouched, or when the line ends
  // before the closing quote. `"a""b"` yields a"b.
  bool text(std::string& out) {
    if (!at('"')) return false;
    out.clear();
    while (pos < line.size()) {
      const char c = line[pos++];
      if (c == '"') {
        if (at('"')) out += '"';
        else return true;
      } else {
        out += c;
      }
    }
    return false;
  }
  // A word up to `,` or the end.
  std::string word() {
    // Also stops at a colon or a quote, and leaves the stopping character for the caller to test.
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ',' && line[pos] != ':' && line[pos] != '"') ++pos;
    return line.substr(start, pos - start);
  }
  // <digits> read as octal (three digits) or decimal (five).
  long bracketed() {
    // -1 marks a malformed value.
    if (!at('<')) return -1;
    const std::size_t start = pos;
    const long v = integer();
    const std::size_t digits = pos - start;
    if (!at('>')) return -1;
    // The digits were read as decimal and are reweighted here: `<037>` gives 37, then 3 * 8 + 7 =
    // 31. `<00037>` has five digits and stays 37.
    if (digits == 3) return (v / 100) * 64 + (v / 10 % 10) * 8 + v % 10;
    return v;
  }
};

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    // Accepts both CR LF and plain LF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Fills out as it reads, so a failure leaves it half changed; parse_layout passes a local layout
// for that reason.
bool parse_window(const std::string& line, GridLayout& out) {
  Reader r{line};
  // Drops the default style before reading; `1|8` then gives the two styles 1 and 8.
  out.styles.clear();
  do out.styles.push_back(static_cast<int>(r.integer()));
  while (r.at('|'));
  int values[4];
  for (int& v : values) {
    if (!r.at(',')) return false;
    v = static_cast<int>(r.integer());
    if (!r.at('#')) return false;
  }
  out.left = values[0], out.top = values[1], out.width = values[2], out.height = values[3];
  if (!r.at(',')) return false;
  // Kept as long until checked, since -1 would become a valid-looking 65535 in sixteen bits.
  const long a = r.bracketed();
  if (!r.at(',')) return false;
  const long b = r.bracketed();
  if (a < 0 || b < 0 || !r.at(',')) return false;
  out.attribute = static_cast<std::uint16_t>(a), out.frame_attribute = static_cast<std::uint16_t>(b);
  if (!r.text(out.heading) || !r.at(',') || !r.text(out.footer)) return false;
  return r.at(')') && r.at('}');
}

bool parse_colours(const std::string& line, GridLayout& out) {
  Reader r{line};
  if (!r.at('{')) return false;
  for (int i = 0; i < kGridColours; ++i) {
    if (i && !r.at(',')) return false;
    const long v = r.bracketed();
    if (v < 0) return false;
    out.colours[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(v);
  }
  return r.at('}');
}

// Keys may come in any order and absent ones keep their defaults. Each round consumes a comma or
// leaves the loop, so it ends on malformed text too.
void parse_view_line(const std::string& line, GridLayout& out) {
  Reader r{line};
  r.at('{');
  while (!r.end() && !r.at('}')) {
    const std::string key = r.word();
    if (r.at(':')) {
      if (key == "uc") r.text(out.user_condition);
      else if (key == "sk") out.fixed = static_cast<int>(r.integer());
      else if (key == "ng") out.negated = r.integer() != 0;
    }
    if (!r.at(',')) break;
  }
}

bool parse_column(const std::string& line, const Structure& s, GridColumn& c) {
  Reader r{line};
  const std::string name = r.word();
  const int field = s.find_field(name);
  if (field < 0 || !r.at(',')) return false;
  // Starts from a fresh column so that options absent from the line have their default values.
  c = GridColumn{};
  c.field = field;
  c.name = s.field(field).name;
  if (!r.text(c.title) || !r.at(',')) return false;
  // A missing or zero width becomes 1.
  c.width = std::max(1, static_cast<int>(r.integer()));
  while (r.at(',')) {
    // The case numbers below are positions in kColumnOptionKeys and must follow that table's
    // order.
    const int option = option_index(kColumnOptionKeys, r.word());
    const bool valued = r.at(':');
    std::string text;
    // An option without a value counts as 1, so a bare `kj` sets sort to 1.
    long value = 1;
    // Text is tried first because it consumes nothing when there is no quote, leaving the number
    // to be read.
    if (valued && !r.text(text)) value = r.integer();
    switch (option) {
      case 0: c.hidden = true; break;                     // hl
      case 2: c.print_sum = true; break;                  // pt
      case 4: c.sort = static_cast<int>(value); break;    // kj
      case 20: c.sort_rank = static_cast<int>(value); break;  // kk
      case 8:                                             // co
        c.condition.kind = value == 2 ? ColumnCondition::Kind::contains
                           : value == 3 ? ColumnCondition::Kind::one_of
                                        : ColumnCondition::Kind::equal;
        break;
      case 3: c.condition.negated = true; break;          // np
      case 21: c.condition.values.push_back(text); break; // hv
      default: break;
    }
  }
  if (c.sort < 0 || c.sort > 2) c.sort = 0;
  if (!c.sort) c.sort_rank = 0;
  // Checked after the loop because `co` and `hv` may stand in either order; a condition without
  // values is no condition.
  if (c.condition.values.empty()) c.condition.kind = ColumnCondition::Kind::none;
  return true;
}

}  // namespace

std::string layout_text(const GridLayout& l) {
  std::string out;
  for (std::size_t i = 0; i < l.styles.size(); ++i) out += (i ? "|" : "") + std::to_string(l.styles[i]);
  // A left edge of 120 is written `0120#`, one of -5 `-005#`; Reader::integer reads both back.
  out += "," + number("%04ld#", l.left) + "," + number("%04ld#", l.top) + "," + number("%04ld#", l.width) + "," +
         number("%04ld#", l.height) + "," + number("<%05ld>", l.attribute) + "," + number("<%05ld>", l.frame_attribute) +
         "," + quoted(l.heading) + "," + quoted(l.footer) + ")}\r\n";
  out += "{";
  for (int i = 0; i < kGridColours; ++i) {
    if (i) out += ",";
    const std::uint16_t v = l.colours[static_cast<std::size_t>(i)];
    // The edit colour is written as five decimal digits, the others as three octal ones; bracketed
    // tells them apart by the digit count.
    out += i == kColourEdit ? number("<%05ld>", v) : octal3(v);
  }
  out += "}\r\n";
  out += "{sk:" + std::to_string(l.fixed) + ",ng:" + (l.negated ? "1" : "0") + ",uc:" + quoted(l.user_condition) + "}\r\n";
  for (const GridColumn& c : l.columns) {
    out += c.name + "," + quoted(c.title) + "," + std::to_string(c.width);
    if (c.hidden) out += ",hl";
    if (c.print_sum) out += ",pt";
    if (c.sort) out += ",kj:" + std::to_string(c.sort) + ",kk:" + std::to_string(c.sort_rank);
    // A `contains` condition on ab is written `,co:2,hv:"ab"`, with one `hv` for each value.
    if (c.condition.active()) {
      const int kind = c.condition.kind == ColumnCondition::Kind::contains ? 2
                       : c.condition.kind == ColumnCondition::Kind::one_of ? 3 : 1;
      out += ",co:" + std::to_string(kind);
      if (c.condition.negated) out += ",np";
      for (const std::string& v : c.condition.values) out += ",hv:" + quoted(v);
    }
    out += "\r\n";
  }
  return out;
}

bool parse_layout(const std::string& text, const Structure& s, GridLayout& out) {
  const std::vector<std::string> lines = split_lines(text);
  GridLayout l;
  if (lines.size() < 2 || !parse_window(lines[0], l) || !parse_colours(lines[1], l)) return false;
  std::size_t next = 2;
  // The view line is optional; without a leading brace the third line is already a column.
  if (next < lines.size() && !lines[next].empty() && lines[next][0] == '{') parse_view_line(lines[next++], l);
  std::vector<bool> named(static_cast<std::size_t>(s.field_count()), false);
  for (; next < lines.size(); ++next) {
    GridColumn c;
    // Skips a blank or unreadable line, an unknown field and a repeated one, so the first line for
    // a field wins. The test order matters: c.field is a valid index only after parse_column
    // succeeds.
    if (lines[next].empty() || !parse_column(lines[next], s, c) || named[static_cast<std::size_t>(c.field)]) continue;
    named[static_cast<std::size_t>(c.field)] = true;
    l.columns.push_back(std::move(c));
  }
  // Taken before the unnamed fields are added, and true when no column was read at all.
  const bool none_shown = std::none_of(l.columns.begin(), l.columns.end(), [](const GridColumn& c) { return !c.hidden; });
  // With fields A, B and C and a layout showing only B, the order becomes B, A, C with A and C
  // hidden. If B is named but hidden, A and C are shown instead.
  for (GridColumn& c : GridView::default_columns(s))
    if (!named[static_cast<std::size_t>(c.field)]) {
      c.hidden = !none_shown;  // a layout that shows none of the table's fields shows them all
      l.columns.push_back(std::move(c));
    }
  // Reached with every field named and hidden: nothing was added above, so all of them are made
  // visible.
  if (std::none_of(l.columns.begin(), l.columns.end(), [](const GridColumn& c) { return !c.hidden; }))
    for (GridColumn& c : l.columns) c.hidden = false;
  // Assigned only on success, so the caller's layout survives a failed parse.
  out = std::move(l);
  return true;
}

bool read_layout_file(const std::string& host_path, const Structure& s, GridLayout& out) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  // An empty file gives empty text, which parse_layout refuses for want of its two required lines.
  text << in.rdbuf();
  return parse_layout(text.str(), s, out);
}

bool write_layout_file(const std::string& host_path, const GridLayout& layout) {
  return os::write_file(host_path, layout_text(layout));
}

}  // namespace telun::data::views
