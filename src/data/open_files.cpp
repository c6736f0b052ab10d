// open_files.cpp — the open-file table, its name checks and open retries.
#include "data/lock_manager.h"
#include "data/open_files.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "data/table_settings.h"
#include "lib/thread_files.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::data {
namespace {

// Keeps one OS file per distinct file and lends it out under small handle numbers. open_shared
// registers the use with the background threads, then takes the table's mutex and lets open_locked
// find or create an Entry and fill a free Handle; close_shared undoes both and closes the file
// with its last use. An entry is found by path first and, once the file is open, by its identity,
// so links share it too.
struct Entry {
  std::string path;   // as the OS reports it (case resolved)
  std::string name;   // as first opened
  os::File file;
  bool writable = false;
  int uses = 0;
};

// A negative entry marks the slot as free. The position lives here and not in the Entry, so
// handles on one file do not move each other.
struct Handle {
  int entry = -1;
  std::int64_t position = 0;
  std::string thread_use;  // its registration with the background threads' file table
};

struct Table {
  std::mutex mutex;
  // A closed entry leaves a null pointer in place, so the indexes kept in handles stay right;
  // open_locked fills such gaps before it grows the list.
  std::vector<std::unique_ptr<Entry>> entries;
  Handle handles[kMaxOpenHandles];
};

Table& table() {
  static Table t;
  return t;
}

// Folds ASCII letters only; bytes from 128 up must match exactly, because their case depends on a
// code page.
bool equal_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i], y = b[i];
    if (x != y && !(x < 128 && y < 128 && std::tolower(x) == std::tolower(y))) return false;
  }
  return true;
}

// open_locked calls this with the table's mutex held, and that mutex is not recursive: the warning
// callback must not open or close files through this table.
void warn(const char* text, const std::string& a, const std::string& b) {
  const auto& s = settings();
  if (!s.warning) return;
  const int line = s.program_line ? s.program_line() : 0;
  s.warning(std::string(text) + "\n" + a + "\n" + b + "\nNa radku " + std::to_string(line));
}

bool retryable(int e) { return e == EAGAIN || e == EBUSY || e == ETXTBSY || e == EINTR; }

// Temporary failures are tried 20 times, 10 ms apart, about 200 ms in all, with the table locked
// meanwhile. error is not reset on success, so it counts only when the result is false.
bool open_with_retries(os::File& f, const std::string& path, os::OpenMode mode, int& error) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (f.open(path, mode)) return true;
    error = f.error();
    if (!retryable(error)) return false;
    os::sleep_ms(10);
  }
  return false;
}

// A writer is matched only with a writable entry; a reader takes either kind. -1 also means that
// the file's identity could not be read.
int same_file(Table& t, const os::File& f, FileAccess access) {
  std::uint64_t device = 0, inode = 0, d = 0, i = 0;
  if (!f.identity(device, inode)) return -1;
  for (std::size_t k = 0; k < t.entries.size(); ++k) {
    Entry* e = t.entries[k].get();
    if (e && e->file.identity(d, i) && d == device && i == inode && (access == FileAccess::read || e->writable))
      return int(k);
  }
  return -1;
}

int open_locked(Table& t, const std::string& host_path, FileAccess access, int& error,
                const std::string& program_name) {
  error = 0;
  // The slot is looked for before the file is touched, so a full table fails without creating
  // anything.
  int slot = -1;
  for (int i = 0; i < kMaxOpenHandles && slot < 0; ++i)
    if (t.handles[i].entry < 0) slot = i;
  if (slot < 0) {
    error = EMFILE;
    return -1;
  }
  const std::string name = program_name.empty() ? host_path : program_name;
  const std::string path = access == FileAccess::create ? host_path : os::resolve_case(host_path);
  if (settings().file_name_check >= 2 && path != host_path && equal_ignoring_case(path, host_path))
    warn("Neshoda jmena souboru s diskem", name, path);

  int index = -1;
  for (std::size_t i = 0; i < t.entries.size(); ++i) {
    Entry* e = t.entries[i].get();
    if (!e) continue;
    if (e->path == path) { index = int(i); break; }
    if (settings().file_name_check >= 2 && equal_ignoring_case(e->path, path))
      warn("Neshoda jmen pri vicenasobnem otevreni", e->name, name);
  }
  if (index >= 0 && access == FileAccess::create) {
    error = EBUSY;  // a file that is open cannot be created anew
    return -1;
  }
  // A file first opened read-only is not reopened for writing while it is in use.
  if (index >= 0 && access == FileAccess::read_write && !t.entries[index]->writable) {
    error = EACCES;
    return -1;
  }
  if (index < 0) {
    auto e = std::make_unique<Entry>();
    e->path = path;
    e->name = name;
    // A reader tries read-write first as well, so that a later writer can share the entry. Only a
    // refusal of write access falls back to read, and error then still holds that refusal although
    // the open succeeds.
    if (access == FileAccess::create) {
      if (!open_with_retries(e->file, path, os::OpenMode::create, error)) return -1;
      e->writable = true;
    } else if (open_with_retries(e->file, path, os::OpenMode::read_write, error)) {
      e->writable = true;
    } else if (access == FileAccess::read && (error == EACCES || error == EROFS) &&
               open_with_retries(e->file, path, os::OpenMode::read, error)) {
      e->writable = false;
    } else {
      return -1;
    }
    // The same file under another name (a link, another spelling of the path) shares the entry,
    // so that its locks are counted together.
    index = same_file(t, e->file, access);
    if (index >= 0) {
      ++t.entries[index]->uses;
      t.handles[slot] = Handle{index, 0, {}};
      return slot;
    }
    for (std::size_t i = 0; i < t.entries.size() && index < 0; ++i)
      if (!t.entries[i]) index = int(i);
    if (index < 0) {
      index = int(t.entries.size());
      t.entries.push_back(nullptr);
    }
    t.entries[index] = std::move(e);
  }
  ++t.entries[index]->uses;
  t.handles[slot] = Handle{index, 0, {}};
  return slot;
}

}  // namespace

int open_shared(const std::string& host_path, FileAccess access, int& error, const std::string& program_name) {
  // While background threads run, another thread's conflicting use is waited out first.
  std::string use = lang::threads::register_file(
      host_path, access == FileAccess::read ? lang::threads::FileUse::read : lang::threads::FileUse::update);
  // Locked only after the wait above: the thread being waited for needs this mutex in close_shared
  // before it gives up its use.
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const int handle = open_locked(t, host_path, access, error, program_name);
  // A failed open gives the registration back at once; otherwise the handle keeps it until
  // close_shared.
  if (handle < 0) lang::threads::release_file(use);
  else t.handles[handle].thread_use = std::move(use);
  return handle;
}

void close_shared(int handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (handle < 0 || handle >= kMaxOpenHandles || t.handles[handle].entry < 0) return;
  auto& e = t.entries[t.handles[handle].entry];
  if (--e->uses == 0) {
    // Must come before the reset, which destroys the os::File whose address is passed here.
    if (forget_file(&e->file) && settings().status_line)
      settings().status_line(os::utf8_to_internal("Ještě uzamčeno ") + e->name);
    e.reset();
  }
  lang::threads::release_file(t.handles[handle].thread_use);
  t.handles[handle] = Handle{};
}

os::File* shared_file(int handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);  // another thread may be adding entries
  if (handle < 0 || handle >= kMaxOpenHandles || t.handles[handle].entry < 0) return nullptr;
  // Entries are allocated one by one, so the pointer survives growth of the list and ends with the
  // last use of the file.
  return &t.entries[t.handles[handle].entry]->file;
}

// Takes no lock and checks nothing: the handle must be an open one.
std::int64_t& shared_position(int handle) { return table().handles[handle].position; }

bool shared_writable(int handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (handle < 0 || handle >= kMaxOpenHandles || t.handles[handle].entry < 0) return false;
  return t.entries[t.handles[handle].entry]->writable;
}

int shared_handle_count() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  int n = 0;
  for (const Handle& h : t.handles) n += h.entry >= 0;
  return n;
}

}  // namespace telun::data
