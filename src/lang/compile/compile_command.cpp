// compile_command.cpp — argument forms, wildcards and output names of tlcmp and trtxt.
#include "lang/compile/compile_command.h"

#include <cstdio>
#include <vector>

#include "lang/compile/keywords.h"
#include "lang/compile/message_file.h"
#include "lang/compile/source_text.h"
#include "lang/compile/tokeniser.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/run_errors.h"

namespace telun::lang {
namespace {

// Cuts at runs of blanks. Quotes have no meaning here, so a name containing a blank becomes two
// words.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && is_blank(text[p])) ++p;
    const std::size_t start = p;
    while (p < text.size() && !is_blank(text[p])) ++p;
    // Trailing blanks end the text with an empty word, which is dropped.
    if (p > start) words.emplace_back(text.substr(start, p - start));
  }
  return words;
}

// Index just after the last separator, or 0 without one. The colon counts too: in "C:x.cmd" the
// name starts at 2.
std::size_t name_start(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/:");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

// The search starts at the name, so the dot in "a.b\prog" is not taken for an extension.
bool has_extension(std::string_view path) { return path.find('.', name_start(path)) != std::string_view::npos; }

std::string replace_extension(std::string_view path, std::string_view ext) {
  const std::size_t dot = path.rfind('.');
  const std::size_t base = name_start(path);
  // Cuts at the last dot, and only if it lies in the name: "x.y.cmd" becomes "x.y.crt", and
  // "a.b\prog" becomes "a.b\prog.crt".
  std::string out(dot != std::string_view::npos && dot >= base ? path.substr(0, dot) : path);
  return out + std::string(ext);
}

std::string host_of(std::string_view windows_name) { return os::host_path(os::internal_to_utf8(windows_name)); }
std::string shown(std::string_view windows_name) { return os::internal_to_utf8(windows_name); }

// The files a name stands for: itself, or every match of a wildcard in its directory.
std::vector<std::string> expand_wildcards(const std::string& name) {
  const std::size_t base = name_start(name);
  // A plain name is returned without checking that it exists; a missing file shows up only when
  // the compiler fails to open it.
  if (name.find_first_of("*?", base) == std::string::npos) return {name};
  const std::string dir = name.substr(0, base);
  const std::string host_dir = dir.empty() ? os::current_directory() : host_of(dir);
  std::vector<std::string> names;
  for (const auto& e : os::list_directory(host_dir, os::internal_to_utf8(name.substr(base)))) {
    // The directory is put back as typed, so the results stay names in Windows form like the
    // source.
    if (!e.directory) names.push_back(dir + os::utf8_to_internal(e.name));
  }
  return names;
}

// With source "src\a.cmd" and extension ".crt": no target gives "src\a.crt", an existing directory
// "out" gives "out\a.crt", the name "b" gives "b.crt", and "b.x" is kept as it is.
std::string target_name(const std::string& source, const std::string& target, std::string_view ext) {
  if (target.empty()) return replace_extension(source, ext);
  const char last = target.back();
  if (last == '\\' || last == '/' || os::is_directory(host_of(target))) {
    std::string dir = target;
    if (last != '\\' && last != '/') dir += '\\';
    return dir + replace_extension(std::string_view(source).substr(name_start(source)), ext);
  }
  return has_extension(target) ? target : target + std::string(ext);
}

void print(const CommandIo& io, const std::string& line) {
  // The callback may be unset, and calling an empty std::function throws.
  if (io.print) io.print(line);
}

}  // namespace

// Sorts the words into switches and names, expands the source and compiles the files one by one.
// Switches may stand anywhere and the last one wins; names after the second are ignored.
CommandResult tlcmp_command(std::string_view arguments, const CommandIo& io) {
  CommandResult result;
  CompileOptions options;
  options.print = io.print;
  options.retry_after_disk_full = io.retry_after_disk_full;
  std::vector<std::string> names;
  for (auto& w : split_words(arguments)) {
    // Only the comparison uses lower case; the name keeps its letters.
    const std::string lowered = lower_internal(w);
    if (lowered == "/sr") options.form = CompiledForm::cmp;
    else if (lowered == "/rt") options.form = CompiledForm::crt;
    else names.push_back(std::move(w));
  }
  if (names.empty()) {
    result.error = kErrFileNotFound;
    result.exstat = 4;
    return result;
  }
  std::string source = names[0];
  // Added before the wildcards are expanded, so "*" looks for "*.cmd".
  if (!has_extension(source)) source += ".cmd";
  const std::string target = names.size() > 1 ? names[1] : std::string();
  const std::string_view ext = options.form == CompiledForm::cmp ? ".cmp" : ".crt";
  const auto files = expand_wildcards(source);
  // Happens only when a wildcard matches nothing. The loop below then does not run, and the error
  // alone makes exstat 4.
  if (files.empty()) {
    print(io, shown(source) + " nepřeložen!");
    result.error = kErrFileNotFound;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Asked between files, so the first one is always tried. Stopping is not an error: exstat
    // reflects the files done so far.
    if (i > 0 && io.stop_requested && io.stop_requested()) break;
    const std::string out = target_name(files[i], target, ext);
    if (io.report_error) {
      const std::string file = shown(files[i]);
      // The compiler reports only line and text, so the file name is captured by value for each
      // file.
      options.report_error = [&io, file](int line, const std::string& text) { io.report_error(file, line, text); };
    }
    const CompileResult r = compile_program(host_of(files[i]), shown(files[i]), host_of(out), shown(out), options);
    ++result.files;
    // A file that cannot be opened does not stop the others; the error stays in the result.
    if (!r.opened) result.error = kErrFileNotFound;
    if (r.exstat() != 1) ++result.failed;
  }
  result.exstat = result.failed == 0 && result.error == 0 ? 1 : 4;
  return result;
}

// Splits at the first comma, compiles the text into a message file and reports its size. Without a
// comma the output name is derived from the source.
CommandResult trtxt_command(std::string_view arguments, const CommandIo& io) {
  CommandResult result;
  std::string_view args = arguments;
  while (!args.empty() && is_blank(args.front())) args.remove_prefix(1);
  while (!args.empty() && is_blank(args.back())) args.remove_suffix(1);
  const std::size_t comma = args.find(',');
  // Without a comma find gives npos, and substr then takes the whole text.
  std::string source(args.substr(0, comma));
  std::string output(comma == std::string_view::npos ? source : std::string(args.substr(comma + 1)));
  while (!source.empty() && is_blank(source.back())) source.pop_back();
  while (!output.empty() && is_blank(output.front())) output.erase(0, 1);
  const std::size_t dot = output.find('.', name_start(output));
  // Cuts at the first dot of the name and leaves a bare dot: "msg.txt" gives "msg.", and
  // "out\m.a.b" gives "out\m.".
  output = (dot == std::string::npos ? output : output.substr(0, dot)) + ".";
  result.files = 1;

  std::string bytes;
  if (source.empty() || !os::read_file(host_of(source), bytes)) {
    print(io, shown(source) + " nepřeložen!");
    result.error = kErrSourceNotFound;
    result.failed = 1;
    result.exstat = 4;
    return result;
  }
  print(io, "Kompiluji " + shown(source));
  SourceText text(bytes);
  std::vector<std::string> lines;
  std::string line;
  while (text.next_line(line)) lines.push_back(line);
  const MessageBuild built = build_message_file(lines);
  // Cut lines are only warned about here; the file is still written, but the command ends with
  // exstat 4.
  for (int n : built.cut_lines) {
    print(io, "Řádek " + std::to_string(n) + " je delší než " + std::to_string(kMaxMessageBytes) + " bajtů, zkrácen");
  }
  // When the messages do not fit, nothing is written, so an existing output file stays as it was.
  if (!built.fits || !os::write_file(host_of(output), built.bytes)) {
    print(io, shown(source) + " nepřeložen!");
    result.failed = 1;
    result.exstat = 4;
    return result;
  }
  char size_text[16];
  // Padded to seven places, which also separates the number from the name before it.
  std::snprintf(size_text, sizeof size_text, "%7zu", built.bytes.size());
  print(io, "Velikost " + shown(output) + size_text + " bajtu");
  result.exstat = built.cut_lines.empty() ? 1 : 4;
  result.failed = built.cut_lines.empty() ? 0 : 1;
  return result;
}

}  // namespace telun::lang
