// compiler.cpp — label collection, jump resolution, layout and writing of compiled programs.
#include "lang/compile/compiler.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include "lang/compile/keyword_ids.h"
#include "lang/compile/tokeniser.h"
#include "platform/os/files.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

// Turns source lines into a compiled program and writes it to disk. compile_program opens the
// reader and hands it to compile_lines, which passes lines to a SourceTokeniser; the tokeniser
// calls back into CompileSink, where lines, labels and error counts gather. A jump may aim further
// on, so resolve_and_lay_out runs once the whole source is in: it matches jumps to labels, which
// changes line sizes, and then assigns offsets. CompiledProgram::encode makes the stored bytes.
// Going over a size limit or a failing finish() abandons the compile; other errors are counted and
// the file is still written.
constexpr std::uint32_t kMaxFileSize = 0xFFFFFF;  // offsets are 24 bits
constexpr std::size_t kMinWorkArea = 100000;
constexpr std::size_t kWorkReserve = 500;

// labels.entries and places are parallel: entry i has its place at index i, so code that adds to
// one must add to the other. by_name holds the same indices, so entries may be appended but not
// reordered or removed.
class CompileSink : public TokenSink {
 public:
  CompileSink(const PrintFn& print, const ErrorFn& report_error) : print_(print), report_error_(report_error) {}

  struct PendingLabel {
    LabelEntry entry;
    std::size_t line_delta;  // 0: the next emitted line, 1: the one after it
    bool args;               // point at the argument text (subroutine header)
  };
  struct LabelPlace {
    std::size_t line;  // index into lines (may be lines.size(): the end of the code)
    bool args;
    int subroutine;    // header entry of the subroutine it lies in, -1 outside
  };

  std::vector<TokenisedLine> lines;
  std::size_t stored_bytes = 0;
  std::size_t label_bytes = 0;
  LabelTable labels;
  std::vector<LabelPlace> places;
  int errors = 0;
  std::string current_text;  // the source line being tokenised (for messages)
  int current_line = 0;

  // Entries by name, in table order: the compiler's lookups need not scan the whole table.
  std::unordered_map<std::string, std::vector<int>> by_name;

  // The same answer as LabelTable::find, through the name index: from line `line`, the
  // next label of the name after it (wrapping round).
  int find(const std::string& name, int header, std::size_t line) const {
    const auto it = by_name.find(name);
    if (it == by_name.end()) return -1;
    auto next_of = [&](auto&& wanted, std::size_t after) {
      int first = -1;
      for (int i : it->second) {
        if (!wanted(i)) continue;
        if (places[i].line > after) return i;
        if (first < 0) first = i;
      }
      return first;
    };
    if (header >= 0) {
      // The header is matched by its own index because its place records subroutine -1, not
      // itself.
      const int i = next_of([&](int i) { return i == header || (i > header && places[i].subroutine == header); }, line);
      if (i >= 0) return i;
    }
    // No place lies past SIZE_MAX, so from inside a subroutine this yields the first global label
    // of the name.
    return next_of([&](int i) { return !(labels.entries[i].flags & kLabelLocal); }, header >= 0 ? SIZE_MAX : line);
  }

  // Labels wait in pending_ until a line arrives, since their place is counted from the index that
  // line gets. They enter the table ahead of a numbering entry made for the same line.
  void emit(TokenisedLine&& line, int line_number) override {
    for (auto& p : pending_) {
      places.push_back({lines.size() + p.line_delta, p.args, p.entry.flags == kLabelHeader ? -1 : subroutine_});
      // The name must be read before the entry is moved into the table below;
      // labels.entries.size() is the index it is about to get.
      if (p.entry.flags != kLabelEnd) by_name[p.entry.name].push_back(static_cast<int>(labels.entries.size()));
      label_bytes += p.entry.name.size() + 8;
      labels.entries.push_back(std::move(p.entry));
      // Changes the scope only for later entries: the header itself lies outside, the body entry
      // behind it inside, and an end entry still belongs to the subroutine it closes.
      if (labels.entries.back().flags == kLabelHeader) subroutine_ = static_cast<int>(labels.entries.size()) - 1;
      if (labels.entries.back().flags == kLabelEnd) subroutine_ = -1;
    }
    pending_.clear();
    number_line(line_number);
    stored_bytes += line.stored_size();
    lines.push_back(std::move(line));
  }

  void label(std::string name, std::uint8_t flags, int line_number, LabelTarget target) override {
    // The stored form keeps the name length in one byte, so 256 would wrap to 0 and read back as a
    // nameless entry.
    if (name.size() > 255) {
      message("Nemam pamet pro globalni navesti", true);
      return;
    }
    const int scope = flags == kLabelHeader ? -1 : subroutine_for_pending(flags);
    if (flags != kLabelEnd && is_duplicate(name, flags, scope)) {
      message("Na řádku " + std::to_string(current_line) + " je nejednoznačné navéští: " +
                  os::internal_to_utf8(current_text),
              true);
      return;
    }
    // The offset stays 0 until resolve_and_lay_out knows where the lines lie.
    LabelEntry e{std::move(name), flags, static_cast<std::uint16_t>(line_number & 0xFFFF), 0};
    pending_.push_back({std::move(e), target == LabelTarget::line_after_next ? 1u : 0u,
                        target == LabelTarget::next_line_args});
  }

  void message(std::string text, bool error) override {
    if (error) ++errors;
    if (print_) print_(text);
    if (error && report_error_) report_error_(current_line, text);
  }

 private:
  // A numbering entry where counting the stored lines would not give the source line
  // (after removed comment lines, inside and after an include).
  void number_line(int number) {
    const bool first = lines.empty();
    const int counted = first ? 1 : (held_ ? last_number_ : last_number_ + 1);
    if (number != counted) {
      held_ = !first && number == last_number_;
      places.push_back({lines.size(), false, -1});
      label_bytes += 8;
      labels.entries.push_back({"", static_cast<std::uint8_t>(kLabelNumbering | (held_ ? kLabelHeld : 0)),
                                static_cast<std::uint16_t>(number & 0xFFFF), 0});
    }
    last_number_ = number;
  }

  // The subroutine a label being collected belongs to: a body entry belongs to the header
  // collected just before it.
  int subroutine_for_pending(std::uint8_t flags) const {
    // The header is still pending and has no table index yet, but it will get the table size plus
    // its position in pending_: with 5 entries and only the header waiting, 5 + 1 - 1 = 5.
    if (flags == kLabelBody && !pending_.empty() && pending_.back().entry.flags == kLabelHeader)
      return static_cast<int>(labels.entries.size() + pending_.size()) - 1;
    return (flags & kLabelLocal) ? subroutine_ : -1;
  }

  bool is_duplicate(const std::string& name, std::uint8_t flags, int scope) const {
    // Labels of one name clash only within the same scope, and only if at least one is a header or
    // stands alone on its line. Others may repeat, and find() then picks the next one after the
    // jump.
    auto clashes = [&](const LabelEntry& other, int other_scope) {
      if (other.name != name || other.flags == kLabelEnd) return false;
      const bool local = flags & kLabelLocal, other_local = other.flags & kLabelLocal;
      if (local != other_local || (local && scope != other_scope)) return false;
      auto strict = [](std::uint8_t f) { return (f & kLabelAlone) || f == kLabelHeader; };
      return strict(flags) || strict(other.flags);
    };
    const auto it = by_name.find(name);
    if (it == by_name.end()) return false;
    for (int i : it->second) {
      if (clashes(labels.entries[i], places[i].subroutine)) return true;
    }
    return false;
  }

  const PrintFn& print_;
  const ErrorFn& report_error_;
  std::vector<PendingLabel> pending_;
  int subroutine_ = -1;
  int last_number_ = 0;
  bool held_ = false;
};

// Pass 1: literal targets of .goto, .gosub and .call found in the label table.
// Pass 2: offsets from the start of the file for labels and resolved jumps.
void resolve_and_lay_out(CompileSink& sink, CompiledCode& out) {
  auto& lines = sink.lines;
  auto& entries = sink.labels.entries;
  // One slot more than there are lines, as a label may be placed at the end of the code.
  std::vector<int> header_of_line(lines.size() + 1, -1);  // header entry that starts at a line
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].flags == kLabelHeader) header_of_line[sink.places[i].line] = static_cast<int>(i);

  struct Jump { std::size_t line; int entry; };
  std::vector<Jump> jumps;
  int subroutine = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TokenisedLine& l = lines[i];
    if (l.kind != LineKind::command) continue;
    // Follows the enclosing subroutine line by line, so that sink.find tries its local labels
    // first.
    if (l.cls == kSubroutineMarker && l.code == kSubroutineHeaderCode) subroutine = header_of_line[i];
    if (is_command(l, Kw::end_call)) subroutine = -1;
    if (!is_command(l, Kw::gosub) && !is_command(l, Kw::goto_) && !is_command(l, Kw::call)) continue;
    std::size_t taken = 0;
    const std::string name = literal_label(l.args, taken);
    if (name.empty()) continue;
    int found = sink.find(name, subroutine, i);
    // Without a match the line stays as it was tokenised, with the label name still in its
    // arguments.
    if (found < 0) continue;
    const bool is_call = is_command(l, Kw::call);
    if (entries[found].flags == kLabelHeader && !is_call) {
      // From inside its own body, the name stands for the start of the body.
      const bool body_next = found + 1 < static_cast<int>(entries.size()) && entries[found + 1].name == name &&
                             entries[found + 1].flags == kLabelBody && found == subroutine;
      if (!body_next) continue;
      ++found;
    }
    // A .call resolves only to a header, .goto and .gosub only to other labels; a mismatch is left
    // unresolved.
    if (is_call != (entries[found].flags == kLabelHeader)) continue;
    l.cls = is_call ? kResolvedCall : (is_command(l, Kw::gosub) ? kResolvedGosub : kResolvedGoto);
    l.args.erase(0, taken);
    // Keeps the entry index rather than an offset, because offsets exist only after all lines have
    // their final size.
    jumps.push_back({i, found});
  }

  // Four bytes of table size, then the entries: a single label `abc` takes 3 + 8 = 11 bytes, so
  // the code starts at 15.
  const std::uint32_t code_start = static_cast<std::uint32_t>(4 + sink.labels.stored_size());
  std::vector<std::uint32_t> offset(lines.size() + 1);
  std::uint32_t at = code_start;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    offset[i] = at;
    at += static_cast<std::uint32_t>(lines[i].stored_size());
  }
  offset[lines.size()] = at;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& place = sink.places[i];
    // The 2 steps over the first two stored bytes of the line to reach its argument text.
    entries[i].offset = offset[std::min(place.line, lines.size())] + (place.args ? 2 : 0);
  }
  for (const auto& j : jumps) lines[j.line].target = entries[j.entry].offset;
  out.code.reserve(at - code_start);
  for (const auto& l : lines) l.append_stored(out.code);
}

}  // namespace

// Callers must look at `abandoned` first: when it is set, code is empty and the label offsets were
// not filled in, whereas a nonzero `errors` alone still comes with complete code.
CompiledCode compile_lines(ProgramReader& reader, const PrintFn& print, const ErrorFn& report_error) {
  CompiledCode out;
  CompileSink sink(print, report_error);
  SourceTokeniser tokeniser(sink);
  std::string line;
  while (reader.next_line(line)) {
    // Set before process(), because messages raised during it quote this text and line.
    sink.current_text = line;
    sink.current_line = reader.line_number();
    tokeniser.process(line, reader.line_number());
    const std::size_t work_area = std::max(2 * reader.bytes_read() + kMinWorkArea, kMinWorkArea);
    // The limit grows with the source: after 50000 bytes read, lines and labels together may take
    // 2 * 50000 + 100000 - 500 = 199500 bytes.
    if (sink.stored_bytes + sink.label_bytes + kWorkReserve > work_area) {
      sink.message("Malo RAM pameti pro preklad!", true);
      out.abandoned = true;
      break;
    }
  }
  if (!out.abandoned && !tokeniser.finish()) out.abandoned = true;
  if (!out.abandoned && 4 + sink.label_bytes + sink.stored_bytes + 3 > kMaxFileSize) {
    sink.message("Malo RAM pameti pro preklad!", true);
    out.abandoned = true;
  }
  if (!out.abandoned) resolve_and_lay_out(sink, out);
  out.labels = std::move(sink.labels);
  out.errors = sink.errors;
  return out;
}

CompileResult compile_program(const std::string& source, const std::string& display_source,
                              const std::string& target, const std::string& display_target,
                              const CompileOptions& options) {
  auto print = [&](const std::string& s) { if (options.print) options.print(s); };
  CompileResult result;
  ProgramReader reader;
  ReaderHooks& hooks = reader.hooks();
  int reader_errors = 0;
  // Reader errors do not pass through the sink, so they are counted here and added to code.errors
  // after the compile.
  hooks.report_error = [&](int number, const std::string& detail) {
    ++reader_errors;
    const std::string text = "Chyba " + std::to_string(number) + " na " + std::to_string(reader.line_number()) +
                             ". řádku: " + os::internal_to_utf8(detail);
    print(text);
    if (options.report_error) options.report_error(reader.line_number(), text);
  };
  if (!reader.open_file(source)) {
    print(display_source + " nepřeložen!");
    result.errors = 1;
    return result;
  }
  result.opened = true;
  print("Kompiluji " + display_source);
  CompiledCode code = compile_lines(reader, options.print, options.report_error);
  result.errors = code.errors + reader_errors;
  if (code.abandoned) {
    print(display_source + " nepřeložen!");
    return result;
  }
  std::uint16_t key = 0;
  // Only .cmp gets a key, .crt passes 0. Setting options.key makes the choice repeatable from run
  // to run.
  if (options.form == CompiledForm::cmp) {
    key = options.key ? *options.key : static_cast<std::uint16_t>(std::random_device{}());
  }
  const std::string bytes = CompiledProgram::encode(code.labels, code.code, options.form, key);
  // Only a full disk is retried, and only while the callback answers true; the same bytes are
  // written again without a new compile.
  while (!os::write_file(target, bytes)) {
    // errno is read before print runs, since the callback could overwrite it.
    const bool full = errno == ENOSPC;
    if (full) print("Zapis preplnil disk, vloz dalsi disketu! nebo ESC");
    else print("Nelze zapsat " + display_target);
    // write_file works through a temporary file: the partial one is gone, an old target kept.
    if (!full || !options.retry_after_disk_full || !options.retry_after_disk_full()) {
      ++result.errors;
      print(display_source + " nepřeložen!");
      return result;
    }
  }
  // Set even when errors were counted, so exstat() tests both fields.
  result.written = true;
  result.size = static_cast<std::uint32_t>(bytes.size());
  // A 32-bit number has at most ten digits, so 16 bytes hold it with its terminator.
  char size_text[16];
  std::snprintf(size_text, sizeof size_text, "%7u", result.size);
  print("Velikost " + display_target + size_text + " bajtu");
  return result;
}

}  // namespace telun::lang
