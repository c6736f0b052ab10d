// thread_files.h — while background threads run, opens of one file by different threads are
// coordinated through a table of the names open: a file held only for reading admits more
// readers; the thread that first opened it may open it again in any mode; every other open
// waits until the holders have closed it. Renames are serialised meanwhile.
#pragma once

#include <mutex>
#include <string>

namespace telun::lang::threads {

// read: an open for reading only; update: any other open; reserve: a registration that opens
// nothing (a file about to be removed or renamed).
enum class FileUse { read, update, reserve };

// Registers this thread's use of host path `path`, waiting until it is admitted. Returns the
// name to give release_file() when the file is closed; "" when no registration is needed (no
// threads, an editor thread, the thread files themselves).
std::string register_file(const std::string& path, FileUse use);
void release_file(const std::string& name);
// The registration of a use for as long as it lives.
class FileUseGuard {
 public:
  FileUseGuard(const std::string& path, FileUse use) : name_(register_file(path, use)) {}
  ~FileUseGuard() { release_file(name_); }
  FileUseGuard(const FileUseGuard&) = delete;
  FileUseGuard& operator=(const FileUseGuard&) = delete;

 private:
  std::string name_;
};

// Drops every entry a thread owns (a block worker that ends), or every entry.
void release_files_of(int index);
void reset_file_table();
// Entries in the table (tests).
int file_table_size();

// Held around a rename while threads run (an empty lock otherwise).
std::unique_lock<std::mutex> rename_guard();

}  // namespace telun::lang::threads
