// text_modules.cpp — relations as text: `%kon` (records as lines of a file, the ".rdv" form
// with its heading lines), `%vsd` (a table built from such lines), `%lst` (a listing with
// column headings) and `%typ` (text files shown page by page).
#include <algorithm>

#include "data/modules/data_modules.h"
#include "data/modules/module_support.h"
#include "data/modules/module_text.h"
#include "data/table_vars.h"
#include "lang/value/letters.h"
#include "lang/value/system_vars.h"
#include "lang/vm/interactive.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "screen/windows.h"
#include "shell/builtin_messages.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// Turns relations into text files and listings, builds a table back from such text, and pages text
// files on the screen. The handlers in kModules ask for their arguments first and return on a
// declined answer before any output is created. kon_module writes lines through record_line and
// TextOutput; vsd_module reads them back with LineReader and split_line, which undoes the padding
// and the escaping. lst_module writes fields as aligned columns, and typ_module shows files as
// they are. The three that walk records leave their count in sv_exstat.
bool ends_with_rdv(const std::string& name) {
  if (name.size() < 3) return false;
  return fold_text(name.substr(name.size() - 3)) == "rdv";
}

// A value in a line: `|` and `\` escaped by `\`.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '|' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Reverse of escaped and of the padding in record_line. A backslash makes the next character plain
// text, so 12|a\|b |c gives the values 12, a|b and c. A lone backslash at the end of the line is
// kept. The list starts with one part, so an empty line yields one empty value.
std::vector<std::string> split_line(std::string_view line) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) parts.back() += line[++i];
    else if (line[i] == '|') parts.emplace_back();
    else parts.back() += line[i];
  }
  // Trimming runs after unescaping, so blanks at the ends of a value do not survive a round trip;
  // blanks inside it do.
  for (std::string& p : parts) {
    const std::size_t a = p.find_first_not_of(' ');
    const std::size_t b = p.find_last_not_of(" \r");
    p = a == std::string::npos ? std::string() : p.substr(a, b - a + 1);
  }
  return parts;
}

// A text file written whole under a temporary name and put in place at the end.
class TextOutput {
 public:
  explicit TextOutput(std::string host) : host_(std::move(host)), temp_(host_ + ".$$$") {
    if (!file_.open(temp_, os::OpenMode::create)) raise_error(kErrCannotWrite, os::utf8_to_internal(host_));
  }
  ~TextOutput() {
    // Still false after an early return or an error, a failed commit included: the temporary file
    // goes, and a file already at the target stays as it was.
    if (done_) return;
    file_.close();
    os::remove_file(temp_);
  }
  void line(const std::string& text) {
    buffer_ += text;
    buffer_ += "\r\n";
    // Lines gather until the buffer passes 64 KiB; what is left at the end goes out in commit.
    if (buffer_.size() > 65536) flush();
  }
  void commit() {
    flush();
    // Closed before the rename, so a write error that shows up at closing still stops the
    // replacement. done_ is set last: if either step fails, the destructor removes the temporary
    // file.
    if (!file_.close() || !os::rename_file(temp_, host_)) raise_error(kErrCannotWrite, os::utf8_to_internal(host_));
    done_ = true;
  }

 private:
  void flush() {
    if (!buffer_.empty() && !file_.append(buffer_.data(), buffer_.size()))
      raise_error(kErrCannotWrite, os::utf8_to_internal(host_));
    buffer_.clear();
  }
  // temp_ is built from host_ in the constructor, so host_ must stay declared before it.
  std::string host_, temp_, buffer_;
  os::File file_;
  bool done_ = false;
};

// Lines of a text file read a block at a time.
class LineReader {
 public:
  explicit LineReader(const std::string& host) { ok_ = file_.open(host, os::OpenMode::read); }
  bool ok() const { return ok_; }
  // Returns the next line without its line end; false means the input is used up. An input of a,
  // an empty line and b comes back as three lines, the second one empty, and then false, so
  // callers must not take an empty line for the end. Bytes from at_ to the end of the block wait
  // for the next call.
  bool next(std::string& line) {
    line.clear();
    for (;;) {
      if (at_ == block_.size()) {
        block_.resize(65536);
        const long got = file_.read_at(offset_, block_.data(), block_.size());
        if (got <= 0) {
          block_.clear();
          at_ = 0;
          // A failed read counts as the end too. A last line without a line end is still handed
          // out.
          return !line.empty();
        }
        block_.resize(static_cast<std::size_t>(got));
        offset_ += got;
        at_ = 0;
      }
      const std::size_t nl = block_.find('\n', at_);
      if (nl == std::string::npos) {
        // The line runs on into the next block: keep this part and read further.
        line.append(block_, at_);
        at_ = block_.size();
        continue;
      }
      line.append(block_, at_, nl - at_);
      at_ = nl + 1;
      // Tested on the joined line, because the two bytes of a line end can fall into different
      // blocks.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }

 private:
  os::File file_;
  bool ok_ = false;
  std::string block_;
  std::size_t at_ = 0;
  std::int64_t offset_ = 0;
};

// In the full form a value is padded to its field width, numbers on the left and other values on
// the right: 42 in a width of 5 becomes three blanks and 42. The width is measured after escaping,
// so a|b takes 4 characters of it. A longer value is not cut; the columns shift instead.
std::string record_line(const Relation& r, const std::vector<RelationField>& fields, bool minimal) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string v = escaped(r.text(fields[i]));
    if (!minimal) {
      const std::size_t width = static_cast<std::size_t>(std::max(1, fields[i].descriptor.width));
      if (v.size() < width) {
        if (r.numeric(fields[i])) v.insert(0, width - v.size(), ' ');
        else v.append(width - v.size(), ' ');
      }
    }
    if (i) line += '|';
    line += v;
  }
  return line;
}

// %kon: ".rvs" structure with `!` (minimal form) and `+` (a selection is asked), output file.
void kon_module(ModuleCall& call) {
  auto rvs_name = ask_first(call, 1, "<jméno soub. struktury .RVS>[!][+]      ! minimální formát  + výběrový výraz");
  if (!rvs_name) return;
  const RelationMarks marks = take_marks(*rvs_name);
  const auto output = ask(call, 18, "<jméno souboru>");
  if (!output || output->empty()) return;
  std::string selection;
  if (marks.plus) {
    const auto s = ask(call, 9, "<výběrový výraz>");
    if (!s) return;
    selection = *s;
  }
  const RelationStructure rvs = read_rvs(*rvs_name);
  // An answered expression wins over the one stored in the structure file, which serves when the
  // question was not asked or was left empty.
  if (selection.empty()) selection = rvs.selection;
  Relation r(rvs.relation_line);
  const std::vector<RelationField> fields = structure_fields(r, rvs.fields);
  RelationSelection where(r, selection);
  TextOutput out(host_file(*output, ".txt"));
  // The three heading lines vsd_module expects: a name ending in *, the source, and the column
  // names joined by |, such as JMENO|VEK. Without them it cannot match values to fields.
  if (ends_with_rdv(*output)) {
    out.line(*rvs_name + "*");
    out.line(r.member_name(0));
    std::string names;
    for (const RelationField& f : fields) names += (names.empty() ? "" : "|") + f.name;
    out.line(names);
  }
  std::uint32_t lines = 0;
  while (where.next()) {
    out.line(record_line(r, fields, marks.bang));
    ++lines;
  }
  lang::set_system_int(lang::sv_exstat, lines);
  // Leaving without commit drops the temporary file, so an older output file is kept. sv_exstat is
  // 0 by then. When where.empty() holds, a file without records is still put in place.
  if (lines == 0 && !where.empty()) {
    show("Prázdná relace");
    return;
  }
  out.commit();
}

// Being noreturn, it can guard a failed search: the code after the call may use the iterator
// without a further test.
[[noreturn]] void unknown_identifier(const std::string& what) {
  show("Neznamy identifikator ", what);
  raise_error(kErrUnknownIdentifier, what);
}

// %vsd: ".rvs" structure (`+` counts only) with the ".rdv" name after a blank or asked,
// then the table to build.
void vsd_module(ModuleCall& call) {
  auto answer = ask_first(call, 1, "<jméno soub. struktury .RVS>[+][ <jm. souboru .RDV>]     + pouze počty řádků");
  if (!answer) return;
  std::string rvs_name = *answer, rdv_name;
  // The first blank divides the answer, and further blanks are skipped: "a+  b" gives the
  // structure name "a+" and the data name "b".
  if (const std::size_t blank = answer->find(' '); blank != std::string::npos) {
    rvs_name = answer->substr(0, blank);
    rdv_name = answer->substr(answer->find_first_not_of(' ', blank));
  }
  // Taken after the split, when the marks stand at the end of the name and not in the middle of
  // the answer.
  const RelationMarks marks = take_marks(rvs_name);
  if (rdv_name.empty()) {
    const auto d = ask(call, 14, "<jméno souboru s daty pro VSD>");
    if (!d || d->empty()) return;
    rdv_name = *d;
  }
  std::string target;
  if (!marks.plus) {
    const auto t = ask(call, 18, "<jméno souboru>");
    if (!t || t->empty()) return;
    target = *t;
  }
  const RelationStructure rvs = read_rvs(rvs_name);
  Relation r(rvs.relation_line);
  const VirtualLayout layout = virtual_layout(r, structure_fields(r, rvs.fields), rvs.renames);
  LineReader in(host_file(rdv_name, ".rdv"));
  if (!in.ok()) raise_error(kErrFileUnreadable, rdv_name);
  std::string line;
  // The closing * marks a file with heading lines; one that lacks it, or is empty, is refused
  // before a table is created.
  if (!in.next(line) || line.empty() || line.back() != '*') unknown_identifier(line);
  in.next(line);  // the source it was made from
  if (!in.next(line)) unknown_identifier(line);
  std::vector<int> columns;  // per column: its field in the layout
  for (const std::string& name : split_line(line)) {
    const std::string folded = fold_text(name);
    // Names are folded before the search, and their order is free: with layout fields A, B, C the
    // heading C|A gives columns 2 and 0.
    const auto at = std::find_if(layout.targets.begin(), layout.targets.end(),
                                 [&](const Field& f) { return f.name == folded; });
    if (at == layout.targets.end()) unknown_identifier(name);
    columns.push_back(static_cast<int>(at - layout.targets.begin()));
  }
  std::unique_ptr<TableOutput> out;
  // Made after the heading is checked, so a wrong heading creates no output. With + it stays null,
  // and the loop below counts the non-empty lines without splitting or checking them.
  if (!marks.plus) out = std::make_unique<TableOutput>(relation_host_path(target), layout.structure, false);
  std::uint32_t records = 0;
  while (in.next(line)) {
    if (line.empty()) continue;
    ++records;
    if (!out) continue;
    const std::vector<std::string> values = split_line(line);
    // Values are matched to fields by position alone, so a differing count would shift them into
    // wrong fields or run past columns.
    if (values.size() != columns.size()) raise_error(kErrBadArguments, line);
    // Fields without a column in the heading get nothing but what this leaves in the buffer.
    out->clear_buffer();
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Field& f = layout.targets[static_cast<std::size_t>(columns[i])];
      const lang::Value v = numeric_field(f, out->length()) ? literal_value(values[i]) : lang::Value::of_text(values[i]);
      if (!put_value(f, out->buffer(), out->length(), v)) raise_error(kErrDoesNotFit, f.name + "=" + values[i]);
    }
    out->add();
  }
  lang::set_system_int(lang::sv_exstat, records);
  // An error in the loop leaves by exception and so skips the commit.
  if (out) out->commit();
  else show(fill_message(74, {std::to_string(records)}));
}

// %lst: relation, selection, field list, heading, output file (none: the screen).
void lst_module(ModuleCall& call) {
  const auto relation_text = ask_first(call, 3, "<úplná specifikace relace>");
  if (!relation_text) return;
  const RelationLine relation_line = read_relation_line(call, *relation_text);
  const auto selection = ask(call, 9, "<výběrový výraz>");
  // Each question is asked only if the one before it was answered. A refusal passes down the chain
  // as nullopt, so testing output alone proves that selection, list and heading hold values too.
  const auto list = selection ? ask(call, 23, "<seznam položek>") : std::nullopt;
  const auto heading = list ? ask(call, 26, "<hlavní nadpis>") : std::nullopt;
  const auto output = heading ? ask(call, 18, "<jméno souboru>") : std::nullopt;
  if (!output) return;
  Relation r(relation_line);
  const std::vector<RelationField> fields = structure_fields(r, *list);
  RelationSelection where(r, *selection);
  std::vector<std::size_t> widths;
  std::string head, rule;
  for (const RelationField& f : fields) {
    // Wide enough for both the name and the declared width: a 5-letter name over a width of 3
    // gives 5, over a width of 12 it gives 12. Heading, rule and rows share these widths.
    widths.push_back(std::max<std::size_t>(f.name.size(), static_cast<std::size_t>(std::max(1, f.descriptor.width))));
    std::string h = f.name;
    h.resize(widths.back(), ' ');
    head += (head.empty() ? "" : " ") + h;
    rule += (rule.empty() ? "" : " ") + std::string(widths.back(), '-');
  }
  while (!head.empty() && head.back() == ' ') head.pop_back();
  std::unique_ptr<TextOutput> file;
  if (!output->empty()) file = std::make_unique<TextOutput>(host_file(*output, ".txt"));
  const auto put = [&](const std::string& text) {
    if (file) file->line(text);
    else show_line(text);
  };
  std::uint32_t rows = 0;
  while (where.next()) {
    // Headings wait for the first row, so a listing without rows prints none.
    if (rows++ == 0) {
      if (!heading->empty()) put(*heading);
      put(head);
      put(rule);
    }
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string v = r.text(fields[i]);
      // Unlike in record_line, the value goes out unescaped. One wider than its column is not cut.
      if (v.size() < widths[i]) {
        if (r.numeric(fields[i])) v.insert(0, widths[i] - v.size(), ' ');
        else v.append(widths[i] - v.size(), ' ');
      }
      line += (i ? " " : "") + v;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    put(line);
  }
  lang::set_system_int(lang::sv_exstat, rows);
  // A file opened above is dropped here without commit, as in kon_module.
  if (rows == 0) {
    show("Požadovaná sestava (protokol) je prázdná");
    return;
  }
  // The total is a line of the listing itself, so it must be written before the commit.
  put(os::utf8_to_internal("Vytištěno ") + std::to_string(rows));
  if (file) file->commit();
}

// At least 2, because type_file takes one off and uses the result as a divisor. A height of 400
// with lines of 16 gives 25 rows.
int page_rows() {
  const screen::Window& w = screen::current_window();
  return std::max(2, w.inner.height() / std::max(1, w.line_height));
}

// Waits at a full page: false when the user stops the listing (C or Esc).
bool next_page() {
  show("Další strana <Enter> nebo C-stop");
  const auto key = lang::read_key();
  // No key at all stops the listing as well.
  return key && *key != 'c' && *key != 'C' && *key != 27;
}

// Judges by the bytes it is given: four leading 0xFF or a zero byte anywhere mean it is not plain
// text. An empty head passes.
bool scrambled(const std::string& head) {
  if (head.size() >= 4 && head.compare(0, 4, "\xFF\xFF\xFF\xFF") == 0) return true;
  return head.find('\0') != std::string::npos;
}

void type_file(const std::string& host, const std::string& name) {
  std::string head;
  {
    os::File f;
    if (f.open(host, os::OpenMode::read)) {
      head.resize(512);
      const long got = f.read_at(0, head.data(), head.size());
      // Cut to what was read: the zero bytes that resize put in would otherwise make a file
      // shorter than 512 bytes look scrambled.
      head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  }
  if (scrambled(head)) {
    show("Odmítnuto!");
    return;
  }
  LineReader in(host);
  const int page = page_rows() - 1;
  int row = 0;
  std::string line;
  while (in.next(line)) {
    std::string_view rest = line;
    for (;;) {
      // A form feed ends the page. With page 24 and row 5, a line abc, form feed, def shows abc as
      // the sixth row, then 18 blank rows, waits for a key and shows def as the first row. At the
      // top of a page with no text before it, it does nothing.
      const std::size_t ff = rest.find('\f');
      if (ff == std::string_view::npos) break;
      if (ff) show_line(rest.substr(0, ff)), ++row;
      while (row % page != 0) show_line(""), ++row;
      if (row > 0 && !next_page()) return;
      row = 0;
      rest.remove_prefix(ff + 1);
    }
    show_line(rest);
    if (++row == page) {
      // Stops this file alone; typ_module goes on with the next match or question.
      if (!next_page()) return;
      row = 0;
    }
  }
  (void)name;
}

// %typ, %type: file names (wildcards allowed, "txt" by default) until an empty answer.
void typ_module(ModuleCall& call) {
  constexpr std::string_view hint = "<jméno zdrojového souboru>        povolena hvězdičková konvence  např. *.txt";
  while (auto name = ask_first(call, 233, hint)) {
    const std::string host = host_file(*name, ".txt");
    const std::size_t slash = host.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : host.substr(0, slash + 1);
    const std::string pattern = slash == std::string::npos ? host : host.substr(slash + 1);
    // A name without wildcards is looked up directly, so a missing file can be reported before the
    // next question.
    if (pattern.find_first_of("*?") == std::string::npos) {
      if (!os::file_exists(host)) {
        show("", *name + os::utf8_to_internal(" neexistuje"));
        continue;
      }
      type_file(host, *name);
      continue;
    }
    for (const os::DirEntry& e : os::list_directory(dir, pattern))
      if (!e.directory) type_file(dir + e.name, e.name);
  }
}

constexpr ModuleEntry kModules[] = {
    {12, kon_module},
    {13, lst_module},
    {20, typ_module},
    {21, vsd_module},
};

}  // namespace

// The handlers have internal linkage, so the rest of the program reaches them through this
// registration.
void open_text_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
