// paths.cpp — drive map, Windows path translation and case resolution.
#include "platform/os/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/os/system_calls.h"
#include "platform/os/text.h"

namespace telun::os {
namespace {

// Translates between Windows-style paths and host paths, with one drive map shared by the whole
// process behind a single mutex. A program's path goes through translate, which picks a starting
// directory, joins the components onto it and, for host_path, hands the result to resolve_case to
// find entries spelt in another case. windows_path goes the other way and searches the map for the
// longest mapped directory that contains the path. The mutex is not recursive, so functions that
// need several facts call the small locking accessors one after another without holding it.
struct DriveState {
  std::mutex mutex;
  std::array<std::optional<std::string>, 26> dirs;
  char current = 'C';
};

DriveState& state() {
  static DriveState s;
  return s;
}

int drive_index(char drive) {
  const int c = std::toupper(static_cast<unsigned char>(drive));
  return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

bool is_sep(char c) { return c == '/' || c == '\\'; }

// The root becomes an empty string, because callers append "/" and a name to a drive's directory:
// "/srv/app//" is stored as "/srv/app" and "/" as "", which is still a mapped drive, unlike
// nullopt.
std::string strip_trailing_slashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir == "/" ? std::string() : dir;
}

bool path_exists(const std::string& p) {
  struct stat st;
  return system_calls().lstat(p.c_str(), &st) == 0;
}

// Folds a UTF-8 name for comparison: ASCII case, and letters of the internal set by way of
// their internal byte (so "Č" and "č" agree).
std::string fold_name(std::string_view name) {
  std::string internal = utf8_to_internal(name);
  for (char& c : internal) {
    auto b = static_cast<unsigned char>(c);
    if (b < 128) c = static_cast<char>(std::tolower(b));
    else if (b >= 0xE1 && b <= 0xFA) {
      // Upper-case letters sit 0x20 above their lower-case partners; line characters
      // share those rows and stay as they are.
      auto is_letter = [](char16_t cp) { return cp >= 0xC0 && cp < 0x250; };
      if (is_letter(internal_to_unicode(b)) && is_letter(internal_to_unicode(b - 0x20)))
        c = static_cast<char>(b - 0x20);
    }
  }
  return internal;
}

// Works on the text alone and looks up no component before resolve_case. With C mapped to
// /srv/app, "C:\data\..\x.txt" starts as /srv/app, grows to /srv/app/data, is cut back by ".." and
// ends as /srv/app/x.txt.
std::string translate(std::string_view win, bool resolve) {
  std::string rest(win);
  std::string base;
  bool absolute = false;
  if (rest.size() >= 2 && rest[1] == ':' && drive_index(rest[0]) >= 0) {
    base = drive_root(rest[0]);
    rest.erase(0, 2);
    absolute = true;  // "C:x" is taken relative to the drive's root
  } else if (rest.size() >= 2 && is_sep(rest[0]) && is_sep(rest[1])) {
    // UNC name \\server\share\...: kept as //server/share/... below the root.
    base = "";
    absolute = true;
  } else if (!rest.empty() && is_sep(rest[0])) {
    base = drive_root(current_drive());
    absolute = true;
  }
  std::string out = absolute ? base : std::string();
  if (!absolute) out = current_directory() == "/" ? "" : current_directory();
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_sep(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !is_sep(rest[j])) ++j;
    if (j > i) {
      std::string comp = rest.substr(i, j - i);
      if (comp == ".") {
      } else if (comp == "..") {
        // Cuts the last component together with its slash; when out is already empty it stays so,
        // which makes ".." at the root do nothing.
        const auto slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
      } else {
        out += '/';
        out += comp;
      }
    }
    i = j;
  }
  if (out.empty()) out = "/";
  // A trailing separator names a directory; keep it so callers can tell.
  if (!rest.empty() && is_sep(rest.back()) && out != "/") out += '/';
  return resolve ? resolve_case(out) : out;
}

}  // namespace

void map_drive(char drive, std::string host_dir) {
  const int i = drive_index(drive);
  if (i < 0) return;
  std::lock_guard lock(state().mutex);
  state().dirs[i] = strip_trailing_slashes(std::move(host_dir));
}

void unmap_drive(char drive) {
  const int i = drive_index(drive);
  if (i < 0) return;
  std::lock_guard lock(state().mutex);
  state().dirs[i].reset();
}

std::optional<std::string> mapped_drive(char drive) {
  const int i = drive_index(drive);
  if (i < 0) return std::nullopt;
  std::lock_guard lock(state().mutex);
  return state().dirs[i];
}

bool map_drive_assignment(std::string_view assignment) {
  if (assignment.size() < 3 || assignment[1] != '=' || drive_index(assignment[0]) < 0) return false;
  std::string dir(assignment.substr(2));
  if (dir.empty()) return false;
  // A relative directory is fixed against the current directory now, so a later change_directory
  // does not move the drive: in /home/app, "D=data" maps D to /home/app/data.
  if (dir[0] != '/') {
    const std::string cwd = current_directory();
    dir = (cwd == "/" ? "" : cwd) + "/" + dir;
  }
  map_drive(assignment[0], dir);
  return true;
}

void map_drives_from_environment() {
  const char* env = std::getenv("WINTELUN_DRIVES");
  if (env == nullptr) return;
  std::string_view all(env);
  while (!all.empty()) {
    const auto semi = all.find(';');
    const std::string_view item = all.substr(0, semi);
    // The size test comes first because item[0] needs a character. An entry for a letter already
    // mapped is skipped, so of two valid entries for one letter the first one counts.
    if (item.size() >= 3 && !mapped_drive(item[0])) map_drive_assignment(item);
    // Without this exit the last entry would repeat for ever, since npos + 1 wraps to 0 and
    // removes nothing.
    if (semi == std::string_view::npos) break;
    all.remove_prefix(semi + 1);
  }
}

char current_drive() {
  std::lock_guard lock(state().mutex);
  return state().current;
}

void set_current_drive(char drive) {
  if (drive_index(drive) < 0) return;
  std::lock_guard lock(state().mutex);
  state().current = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
}

std::string drive_root(char drive) {
  auto dir = mapped_drive(drive);
  return dir ? *dir : std::string();
}

PathParts split_last_name(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  if (cut == std::string_view::npos) return {{}, std::string(path)};
  return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

std::string host_path(std::string_view win) { return translate(win, true); }
std::string host_path_literal(std::string_view win) { return translate(win, false); }

std::string windows_path(std::string_view host) {
  std::string best_dir;
  char best_drive = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    auto dir = mapped_drive(d);
    if (!dir || dir->empty()) continue;
    // The next character must be a slash or the end, so that a whole component matched: with C on
    // /srv and D on /srv/app, /srv/app/x becomes D:\x but /srv/apple becomes C:\apple. When two
    // drives share a directory the lower letter stays.
    if (host.size() >= dir->size() && host.compare(0, dir->size(), *dir) == 0 &&
        (host.size() == dir->size() || host[dir->size()] == '/') && dir->size() > best_dir.size()) {
      best_dir = *dir;
      best_drive = d;
    }
  }
  std::string rest;
  if (best_drive) {
    rest = std::string(host.substr(best_dir.size()));
  } else {
    // Outside every mapped directory: a drive that is not mapped stands for `/`; the current
    // one when it is such a drive.
    best_drive = current_drive();
    for (char d = 'Z'; mapped_drive(best_drive) && d >= 'A'; --d) best_drive = d;
    rest = std::string(host);
  }
  std::string out(1, best_drive);
  out += ':';
  if (rest.empty()) rest = "/";
  for (char c : rest) out += c == '/' ? '\\' : c;
  return out;
}

std::string resolve_case(std::string_view host) {
  std::string path(host);
  if (path.empty() || path[0] != '/' || path_exists(path)) return path;
  const bool trailing = path.size() > 1 && path.back() == '/';
  std::string out;
  std::size_t i = 1;
  bool resolving = true;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) {
      const std::string comp = path.substr(i, j - i);
      std::string candidate = out + "/" + comp;
      // Only a missing component costs a directory scan, and out already holds the corrected
      // parent: for /srv/App/Data with /srv/app/data on disk, the first scan of /srv finds app and
      // the next one looks in /srv/app.
      if (resolving && !path_exists(candidate)) {
        bool found = false;
        if (DIR* dir = system_calls().opendir(out.empty() ? "/" : out.c_str())) {
          const std::string want = fold_name(comp);
          while (dirent* e = system_calls().readdir(dir)) {
            if (fold_name(e->d_name) == want) {
              // The name is copied before closedir, which ends the life of the entry. If several
              // entries differ only in case, the first that readdir returns wins.
              candidate = out + "/" + e->d_name;
              found = true;
              break;
            }
          }
          system_calls().closedir(dir);
        }
        if (!found) resolving = false;  // the rest does not exist: keep it as spelt
      }
      out = candidate;
    }
    i = j + 1;
  }
  if (out.empty()) out = "/";
  if (trailing) out += '/';
  return out;
}

std::string current_directory() {
  std::string buf(4096, '\0');
  // A failure, such as a directory that was removed or a path that does not fit the buffer, yields
  // the root.
  if (::getcwd(buf.data(), buf.size()) == nullptr) return "/";
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

bool change_directory(std::string_view dir) { return ::chdir(std::string(dir).c_str()) == 0; }

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Iterative matcher with one backtrack point for '*'.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || eq(pattern[p], name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // A mismatch lets the latest star take one more character and retries the rest: for "*ab"
      // and "aab" the first try fails at the second a, then mark becomes 1 and "ab" matches. Going
      // back to an earlier star is not needed, as the latest one can absorb whatever that would.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "*.*" matches names without a dot too, as DOS did.
  if (p < pattern.size() && pattern.substr(p) == ".*") p = pattern.size();
  return p == pattern.size();
}

}  // namespace telun::os
