// pip_files.cpp — copy, delete, list and rename through the pip module's file operations.
#include "lib/pip_files.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "lang/compile/statement_text.h"
#include "lib/thread_files.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Turns one line of pip text into a copy, delete, list or rename of host files; the pip_for_
// helpers write such lines for the shell commands. run_pip_files cuts the line into option, target
// and source, hands a listing straight to list, and otherwise has sources_of gather the files
// before the first one changes. For a copy or rename, target_of then works out the destination
// file by file. Names arrive as Windows-style text and become host paths through host_of.
enum class Op { copy, remove, list, rename };

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Both forms are kept because the operation acts on host, while target_of joins name to a new
// folder.
struct Source {
  std::string host;   // host path of the file
  std::string name;   // its last name (host text)
};

// The files a source name stands for (a folder stands for everything in it).
std::vector<Source> sources_of(std::string_view name) {
  const auto [folder, last] = os::split_last_name(name);
  std::string pattern = os::internal_to_utf8(last);
  std::string host_dir = host_of(folder);
  if (!has_wildcard(last)) {
    const std::string whole = host_of(name);
    if (!os::is_directory(whole)) {
      // An empty result is no error here: run_pip_files raises one for it, and files_named passes
      // it on to its caller.
      if (!os::file_exists(whole)) return {};
      return {{whole, std::filesystem::path(whole).filename().string()}};
    }
    host_dir = whole;
    pattern = "*";
  }
  // Folders that match are skipped, so a wildcard copy or delete stays in one folder and never
  // descends.
  std::vector<Source> out;
  for (const auto& e : os::list_directory(host_dir, pattern))
    if (!e.directory) out.push_back({(std::filesystem::path(host_dir) / e.name).string(), e.name});
  return out;
}

}  // namespace

// The empty name must become ".", since callers pass the folder part of a split name without
// checking it.
std::string host_of(std::string_view windows_name) {
  return os::host_path(os::internal_to_utf8(windows_name.empty() ? std::string_view(".") : windows_name));
}

std::string shown_name(const std::string& host) { return os::utf8_to_internal(os::windows_path(host)); }

std::vector<std::string> files_named(std::string_view name) {
  std::vector<std::string> out;
  for (auto& src : sources_of(name)) out.push_back(std::move(src.host));
  return out;
}

namespace {

// The host path a source goes to: into a folder, by a `*` pattern, or the name itself.
std::string target_of(std::string_view target, const Source& src, bool several) {
  const std::string whole = host_of(target);
  if (os::is_directory(whole) || target.ends_with("\\") || target.ends_with("/"))
    return (std::filesystem::path(whole) / src.name).string();
  const auto [folder, last] = os::split_last_name(target);
  if (has_wildcard(last)) {
    // "*.ext" keeps the source's stem; "*" and "*.*" keep its name.
    const std::string pattern = os::internal_to_utf8(last);
    std::string name = src.name;
    // With "*.bak", "a.b.txt" is cut at its last dot and becomes "a.b.bak"; "readme" has no dot,
    // so it stays whole and becomes "readme.bak".
    if (pattern.starts_with("*.") && pattern != "*.*") {
      const std::size_t dot = name.rfind('.');
      name = name.substr(0, dot) + pattern.substr(1);
    }
    return (std::filesystem::path(host_of(folder)) / name).string();
  }
  if (several) raise_error(kErrCannotWrite, std::string(target));  // several files into one
  return whole;
}

// The error_code overload reports failure as false instead of throwing, so a target that does not
// exist yet counts as a different file.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

std::string list_line(const os::DirEntry& e) {
  char buf[64];
  if (e.directory) std::snprintf(buf, sizeof buf, " %12s", "<DIR>");
  else std::snprintf(buf, sizeof buf, " %12lld", static_cast<long long>(e.size));
  std::string name = e.name;
  // Short names are padded to 20 so the sizes line up; longer ones are not cut and push the column
  // right.
  if (name.size() < 20) name.resize(20, ' ');
  return os::utf8_to_internal(name) + buf;
}

// Unlike sources_of, this counts folders too, and a listing with no entries returns 0 without
// raising an error here.
int list(std::string_view name, const ListLineFn& out) {
  const auto [folder, last] = os::split_last_name(name);
  std::string host_dir = host_of(folder), pattern = os::internal_to_utf8(last);
  if (name.empty() || (!has_wildcard(last) && os::is_directory(host_of(name)))) {
    host_dir = host_of(name);
    pattern = "*";
  }
  int n = 0;
  for (const auto& e : os::list_directory(host_dir, pattern)) {
    out(list_line(e));
    ++n;
  }
  return n;
}

}  // namespace

// The target goes first. Names need no quotes for blanks, because run_pip_files cuts only at "="
// and " /".
std::string pip_for_copy(std::string_view from, std::string_view to) {
  return "pip " + std::string(to) + "=" + std::string(from);
}
std::string pip_for_delete(std::string_view name) { return "pip " + std::string(name) + " /de"; }
std::string pip_for_list(std::string_view name) { return "pip " + std::string(name) + " /li"; }
std::string pip_for_rename(std::string_view from, std::string_view to) {
  return pip_for_copy(from, to) + " /re";
}

int run_pip_files(std::string_view arguments, const ListLineFn& list_line_out) {
  std::string_view rest = rest_trimmed(arguments, 0);
  if (rest.size() >= 4 && find_folded(rest.substr(0, 4), "pip ") == 0) rest = rest_trimmed(rest, 4);
  Op op = Op::copy;
  // The last " /" marks the option: in "b=a /re" it is found at 3, stepped to the slash at 4,
  // leaving "re" as option and "b=a" as names.
  std::size_t slash = rest.rfind(" /");
  if (slash == std::string_view::npos && rest.starts_with("/")) slash = 0;  // no name: "/li"
  else if (slash != std::string_view::npos) ++slash;
  if (slash != std::string_view::npos) {
    const std::string opt = lower_copy(rest_trimmed(rest, slash + 1));
    if (opt == "de") op = Op::remove;
    else if (opt == "li") op = Op::list;
    else if (opt == "re") op = Op::rename;
    rest = rest_trimmed(rest.substr(0, slash), 0);
  }
  std::string_view target, source = rest;
  const std::size_t eq = rest.find('=');
  if (eq != std::string_view::npos) {
    target = rest_trimmed(rest.substr(0, eq), 0);
    source = rest_trimmed(rest, eq + 1);
  }
  if (op == Op::list) return list(source, list_line_out);
  // The list is complete before any file changes, so copies landing in the same folder are not
  // picked up as sources.
  const std::vector<Source> files = sources_of(source);
  if (files.empty()) raise_error(kErrFileNotFound, std::string(source));
  int done = 0;
  for (const Source& f : files) {
    using threads::FileUse;
    if (op == Op::remove) {
      const threads::FileUseGuard removing(f.host, FileUse::reserve);
      if (!os::remove_file(f.host)) raise_error(kErrCannotWrite, os::utf8_to_internal(f.name));
    } else {
      // Copy and rename need a target, so text without "=" ends here once its source has been
      // found.
      if (target.empty()) raise_error(kErrCannotWrite, std::string(source));
      const std::string to = target_of(target, f, files.size() > 1);
      if (same_file(f.host, to)) {
        ++done;  // a file onto itself is left as it is
        continue;
      }
      // While background threads run, no other thread works on either file meanwhile.
      const threads::FileUseGuard from(f.host, op == Op::copy ? FileUse::read : FileUse::reserve);
      // Both guards last until this file is finished and are released before the next one; a
      // rename reserves its source as well, because that name disappears.
      const threads::FileUseGuard onto(to, FileUse::reserve);
      // A copy gets an empty lock that holds no mutex; only renames take the shared one.
      const auto renaming = op == Op::copy ? std::unique_lock<std::mutex>() : threads::rename_guard();
      const bool ok = op == Op::copy ? os::copy_file(f.host, to) : os::rename_file(f.host, to);
      if (!ok) raise_error(kErrCannotWrite, os::utf8_to_internal(f.name));
    }
    ++done;
  }
  return done;
}

}  // namespace telun::lang
