// program_lookup.cpp — extension orders and search-path resolution of program names.
#include "lang/compile/program_lookup.h"

#include "lang/compile/tokeniser.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

bool has_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t sep = name.find_last_of("\\/:");
  return dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep) && dot + 1 < name.size();
}

std::optional<std::string> existing(const std::string& windows_name) {
  const std::string host = os::host_path(os::internal_to_utf8(windows_name));
  if (os::file_exists(host) && !os::is_directory(host)) return host;
  return std::nullopt;
}

bool is_absolute(std::string_view name) {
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
  static PickFileFn hook;
  return hook;
}

std::optional<FoundProgram> find_program(std::string_view name, const std::vector<std::string>& search_dirs,
                                         bool caller_compiled) {
  if (is_terminal_name(name)) return FoundProgram{{}, ProgramKind::terminal};
  std::string wanted(name);
  if (wanted.find_first_of("*?") != std::string::npos) {
    if (!pick_file_hook()) return std::nullopt;
    auto chosen = pick_file_hook()(wanted);
    if (!chosen) return std::nullopt;
    wanted = *chosen;
  }
  std::vector<std::string> places{wanted};
  if (!is_absolute(wanted)) {
    for (std::string dir : search_dirs) {
      if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
      places.push_back(dir + wanted);
    }
  }
  static const char* const kSourceFirst[] = {".cmd", ".prj", ".prg", ".cmp"};
  static const char* const kCompiledFirst[] = {".cmp", ".cmd", ".prj", ".prg"};
  const bool plain = !has_extension(wanted);
  for (const auto& place : places) {
    if (!plain) {
      if (auto host = existing(place)) return FoundProgram{*host, program_kind(place)};
      continue;
    }
    for (const char* ext : caller_compiled ? kCompiledFirst : kSourceFirst) {
      if (auto host = existing(place + ext)) return FoundProgram{*host, program_kind(ext)};
    }
  }
  return std::nullopt;
}

}  // namespace telun::lang
