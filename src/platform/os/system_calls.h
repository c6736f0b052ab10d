// system_calls.h — the system calls of the os layer's files and pipes, in one table.
//
// files.cpp, paths.cpp and process.cpp reach the file system only through system_calls(), so
// a test can swap in a table that fails a call (EINTR, EIO, ENOSPC) or writes short and show
// that the caller copes. Each entry behaves as the POSIX call of its name (-1 and errno on
// failure). Process control (spawn, wait, limits) stays outside the table.
//
// The table is read on every call from any thread; replace it only while no other thread
// works with files (in a test, before it starts any).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

namespace telun::os {

struct SystemCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<int(int fd)> close;
  std::function<ssize_t(int fd, void* buffer, size_t length)> read;
  std::function<ssize_t(int fd, void* buffer, size_t length, off_t offset)> pread;
  std::function<ssize_t(int fd, const void* data, size_t length)> write;
  std::function<ssize_t(int fd, const void* data, size_t length, off_t offset)> pwrite;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> fdatasync;
  std::function<int(int fd, off_t length)> ftruncate;
  std::function<int(int fd, struct stat* st)> fstat;
  std::function<int(const char* path, struct stat* st)> stat;
  std::function<int(const char* path, struct stat* st)> lstat;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* path)> unlink;
  std::function<int(const char* path, mode_t mode)> mkdir;
  std::function<int(const char* path)> rmdir;
  std::function<int(int fd, int command, struct flock* lock)> fcntl_lock;
  std::function<DIR*(const char* path)> opendir;
  std::function<dirent*(DIR* dir)> readdir;
  std::function<int(DIR* dir)> closedir;
};

// The calls of the operating system itself.
SystemCalls real_system_calls();
// The table in use.
const SystemCalls& system_calls();

// Puts a table in use for its lifetime and brings back the one before (tests).
class ScopedSystemCalls {
 public:
  explicit ScopedSystemCalls(SystemCalls calls);
  ~ScopedSystemCalls();
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

 private:
  SystemCalls previous_;
};

}  // namespace telun::os
