// program_lookup.cpp — extension orders and search-path resolution of program names.
#include "lang/compile/program_lookup.h"

#include "lang/compile/tokeniser.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

// Turns a program name into a host file and a kind. find_program settles the terminal name first,
// lets the file-selection hook replace a wildcard name, and then walks the places and extensions
// that program_search lists until a file exists. describe_program_search prints from the same
// list, so its text follows the order of the real lookup. The kind is judged by the extension
// alone; the file is not opened.
bool has_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t sep = name.find_last_of("\\/:");
  // The dot must come after the last separator and have something behind it: in "a.b\calc" the dot
  // belongs to the folder, and "calc." counts as having no extension.
  return dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep) && dot + 1 < name.size();
}

std::optional<std::string> existing(const std::string& windows_name) {
  const std::string host = os::host_path(os::internal_to_utf8(windows_name));
  // A directory that happens to have the wanted name must not end the search.
  if (os::file_exists(host) && !os::is_directory(host)) return host;
  return std::nullopt;
}

bool is_absolute(std::string_view name) {
  // A colon in second place is enough, so "c:calc" also skips the search directories.
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() >= 2 && name[1] == ':');
}

}  // namespace

bool is_terminal_name(std::string_view name) { return lower_internal(name) == "ti:"; }

ProgramKind program_kind(std::string_view name) {
  if (is_terminal_name(name)) return ProgramKind::terminal;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return ProgramKind::other;
  const std::string ext = lower_internal(name.substr(dot));
  if (ext == ".cmd") return ProgramKind::source_cmd;
  if (ext == ".prg") return ProgramKind::source_prg;
  if (ext == ".prj") return ProgramKind::source_prj;
  if (ext == ".cmp") return ProgramKind::compiled_cmp;
  if (ext == ".crt") return ProgramKind::compiled_crt;
  return ProgramKind::other;
}

bool is_compiled(ProgramKind kind) { return kind == ProgramKind::compiled_cmp || kind == ProgramKind::compiled_crt; }

PickFileFn& pick_file_hook() {
  // The hook is created on the first call, so it can be set at any point of start-up. While it is
  // empty, wildcard names find nothing.
  static PickFileFn hook;
  return hook;
}

ProgramSearch program_search(std::string_view name, const std::vector<std::string>& search_dirs,
                             bool caller_compiled) {
  ProgramSearch search;
  // With the directory "C:\P", the name "calc" gives the places "calc" and "C:\P\calc". An empty
  // directory gets no separator and yields the bare name again.
  search.places.emplace_back(name);
  if (!is_absolute(name)) {
    for (std::string dir : search_dirs) {
      if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
      search.places.push_back(dir + std::string(name));
    }
  }
  // .crt is in neither list, so such a file is found only when the name spells out its extension.
  static const char* const kSourceFirst[] = {".cmd", ".prj", ".prg", ".cmp"};
  static const char* const kCompiledFirst[] = {".cmp", ".cmd", ".prj", ".prg"};
  if (!has_extension(name))
    for (const char* ext : caller_compiled ? kCompiledFirst : kSourceFirst) search.extensions.emplace_back(ext);
  return search;
}

std::optional<FoundProgram> find_program(std::string_view name, const std::vector<std::string>& search_dirs,
                                         bool caller_compiled) {
  // This comes before the search because the terminal has no host file to test.
  if (is_terminal_name(name)) return FoundProgram{{}, ProgramKind::terminal};
  std::string wanted(name);
  if (wanted.find_first_of("*?") != std::string::npos) {
    if (!pick_file_hook()) return std::nullopt;
    auto chosen = pick_file_hook()(wanted);
    if (!chosen) return std::nullopt;
    // The chosen name goes through the ordinary search below, so it may still gain an extension or
    // a directory.
    wanted = *chosen;
  }
  const ProgramSearch search = program_search(wanted, search_dirs, caller_compiled);
  // Places form the outer loop: calc.cmp in the current directory wins over calc.cmd in a search
  // directory, even for a source caller.
  for (const auto& place : search.places) {
    // No extensions means that the name brought its own, so the place is tested as it stands and
    // also gives the kind.
    if (search.extensions.empty()) {
      if (auto host = existing(place)) return FoundProgram{*host, program_kind(place)};
      continue;
    }
    for (const auto& ext : search.extensions) {
      if (auto host = existing(place + ext)) return FoundProgram{*host, program_kind(ext)};
    }
  }
  return std::nullopt;
}

std::string describe_program_search(std::string_view name, const std::vector<std::string>& search_dirs) {
  // The caller_compiled default applies, so the extensions are listed in the order for a source
  // caller.
  const ProgramSearch search = program_search(name, search_dirs);
  std::string out = "looked for " + os::internal_to_utf8(os::split_last_name(name).last);
  // The first extension joins the name directly: "calc" prints as "calc.cmd, .prj, .prg, .cmp".
  for (std::size_t i = 0; i < search.extensions.size(); ++i) out += (i ? ", " : "") + search.extensions[i];
  out += " in\n";
  for (const auto& place : search.places) {
    const std::string folder = os::internal_to_utf8(os::split_last_name(place).folder);
    if (folder.empty()) {
      out += "  the current directory " + os::current_directory() + "\n";
      continue;
    }
    std::string host = os::host_path(folder);
    // A relative host path is shown from the current directory, so that the user sees a full path.
    if (host.empty() || host[0] != '/') host = os::current_directory() + "/" + host;
    out += "  " + folder + " = " + host + "\n";
  }
  return out;
}

}  // namespace telun::lang
