// system_calls.cpp — the table of system calls, filled with the operating system's own.
#include "platform/os/system_calls.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace telun::os {
namespace {

// Holds the one process-wide table through which callers make their system calls. It is filled
// with the real calls on first use; ScopedSystemCalls swaps its contents and the destructor moves
// the former ones back.
SystemCalls& table() {
  static SystemCalls calls = real_system_calls();
  return calls;
}

}  // namespace

SystemCalls real_system_calls() {
  SystemCalls c;
  c.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
  c.close = ::close;
  c.read = ::read;
  c.pread = ::pread;
  c.write = ::write;
  c.pwrite = ::pwrite;
  c.fsync = ::fsync;
  c.fdatasync = ::fdatasync;
  c.ftruncate = ::ftruncate;
  c.fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); };
  c.stat = [](const char* path, struct stat* st) { return ::stat(path, st); };
  c.lstat = [](const char* path, struct stat* st) { return ::lstat(path, st); };
  c.rename = ::rename;
  c.unlink = ::unlink;
  c.mkdir = ::mkdir;
  c.rmdir = ::rmdir;
  c.fcntl_lock = [](int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); };
  c.opendir = ::opendir;
  c.readdir = ::readdir;
  c.closedir = ::closedir;
  return c;
}

const SystemCalls& system_calls() { return table(); }

// The exchange keeps the replaced table in previous_, so nested scopes must end in reverse order,
// or a later destructor would bring back the wrong table.
ScopedSystemCalls::ScopedSystemCalls(SystemCalls calls) : previous_(std::exchange(table(), std::move(calls))) {}

ScopedSystemCalls::~ScopedSystemCalls() { table() = std::move(previous_); }

}  // namespace telun::os
