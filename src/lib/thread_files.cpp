// thread_files.cpp — the open-file coordination table of the background threads.
#include "lib/thread_files.h"

#include <chrono>
#include <condition_variable>
#include <vector>

#include "lib/thread_state.h"
#include "platform/os/paths.h"

namespace telun::lang::threads {
namespace {

// Threads that open the same file are coordinated through a table of entries keyed by full path.
// register_file() adds an entry or counts up one that admits the caller, and otherwise waits; the
// name it returns goes back to release_file(), which drops the entry at its last use and wakes the
// waiters. Nothing is registered while no background thread is active.
constexpr std::size_t kMaxName = 520;

struct Entry {
  std::string name;
  bool read_only = true;  // held in read mode only so far
  int uses = 0;
  int owner = 0;          // the index of the thread that made the entry
};

struct Table {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Entry> entries;
  // Apart from mutex, so opens and closes can go on while a rename holds it.
  std::mutex rename;
};

Table& table() {
  static Table t;
  return t;
}

// The collection, parameter and history files: names whose last twelve characters start
// with "thread".
bool is_thread_file(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  // thread02.bak has twelve characters; a longer name such as mythread02.bak is an ordinary file.
  if (last.size() != 12) return false;
  std::string head = last.substr(0, 6);
  for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return head == "thread";
}

bool coordinating() {
  const int index = thread_index();
  return index < kFirstEditorIndex && (threads_active() || async_running() > 0);
}

std::string key_of(const std::string& path) {
  std::string name = os::resolve_case(path);
  // A relative name gets the current directory in front, so that it meets the full path of the
  // same file in one entry.
  if (name.empty() || name[0] != '/') name = os::current_directory() + "/" + name;
  if (name.size() > kMaxName) name.resize(kMaxName);
  return name;
}

}  // namespace

std::string register_file(const std::string& path, FileUse use) {
  if (path.empty() || !coordinating() || is_thread_file(path)) return {};
  const std::string name = key_of(path);
  const int me = thread_index();
  Table& t = table();
  std::unique_lock lock(t.mutex);
  for (;;) {
    // Searched anew after each wait, since other threads may have changed the vector meanwhile.
    Entry* found = nullptr;
    for (auto& e : t.entries)
      if (e.name == name) found = &e;
    if (!found) {
      t.entries.push_back(Entry{name, use == FileUse::read, 1, me});
      return name;
    }
    // The owner is admitted in every mode; another thread's reserve waits even on a read-only
    // entry. Once read_only is false it stays so until the entry goes.
    if ((found->read_only && use != FileUse::reserve) || found->owner == me) {
      ++found->uses;
      found->read_only = found->read_only && use == FileUse::read;
      return name;
    }
    t.changed.wait_for(lock, std::chrono::milliseconds(10));
  }
}

void release_file(const std::string& name) {
  if (name.empty()) return;
  Table& t = table();
  {
    std::lock_guard lock(t.mutex);
    // The entry may be gone already, through release_files_of() or reset_file_table(); then
    // nothing is counted down.
    for (std::size_t i = 0; i < t.entries.size(); ++i) {
      if (t.entries[i].name != name) continue;
      if (--t.entries[i].uses <= 0) t.entries.erase(t.entries.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  t.changed.notify_all();
}

void release_files_of(int index) {
  Table& t = table();
  {
    std::lock_guard lock(t.mutex);
    std::erase_if(t.entries, [&](const Entry& e) { return e.owner == index; });
  }
  t.changed.notify_all();
}

void reset_file_table() {
  Table& t = table();
  {
    std::lock_guard lock(t.mutex);
    t.entries.clear();
  }
  t.changed.notify_all();
}

int file_table_size() {
  std::lock_guard lock(table().mutex);
  return static_cast<int>(table().entries.size());
}

std::unique_lock<std::mutex> rename_guard() {
  if (!coordinating()) return {};
  return std::unique_lock(table().rename);
}

}  // namespace telun::lang::threads
