// files.cpp — POSIX implementation of files.h.
#include "platform/os/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/os/paths.h"
#include "platform/os/system_calls.h"

namespace telun::os {
namespace {

// Runs a call again while a signal interrupts it.
template <typename Call>
auto retry_interrupted(Call call) {
  // Expects a call that reports failure as a negative number with the cause in errno; any error
  // but EINTR goes back at once, errno untouched.
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Removes a file left behind by a failed write, keeping the errno of the failure.
void remove_quietly(const std::string& path) {
  // unlink may set errno itself, while the caller still has the first failure to report.
  const int saved = errno;
  system_calls().unlink(path.c_str());
  errno = saved;
}

// Makes the directory entries of the folder holding `path` durable (after a rename into it).
// A file system that cannot sync a directory (EINVAL) has nothing more to do.
bool sync_directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a.txt" gives ".", "/a.txt" gives "/", and "/x/a.txt" gives "/x".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const SystemCalls& sys = system_calls();
  const int fd = retry_interrupted([&] { return sys.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  if (fd < 0) return false;
  const int rc = retry_interrupted([&] { return sys.fsync(fd); });
  // close may overwrite the errno of fsync, which the return below still tests for EINVAL.
  const int saved = errno;
  sys.close(fd);
  errno = saved;
  return rc == 0 || errno == EINVAL;
}

}  // namespace

bool file_exists(const std::string& path) {
  // stat follows links, so a link whose target is gone counts as absent.
  struct stat st;
  return system_calls().stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return system_calls().stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::int64_t> file_size(const std::string& path) {
  struct stat st;
  if (system_calls().stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_size;
}

std::optional<std::time_t> modification_time(const std::string& path) {
  struct stat st;
  if (system_calls().stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

std::optional<FileTimes> file_times(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005, which set_file_times
  // splits again by division and remainder.
  return FileTimes{std::int64_t(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec,
                   std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool set_file_times(const std::string& path, const FileTimes& times) {
  struct timespec ts[2];
  // utimensat takes the access time first and the modification time second.
  ts[0].tv_sec = times.accessed_ns / 1000000000;
  ts[0].tv_nsec = times.accessed_ns % 1000000000;
  ts[1].tv_sec = times.modified_ns / 1000000000;
  ts[1].tv_nsec = times.modified_ns % 1000000000;
  return ::utimensat(AT_FDCWD, path.c_str(), ts, 0) == 0;
}

bool read_file(const std::string& path, std::string& out) {
  File f;
  if (!f.open(path, OpenMode::read)) return false;
  const std::int64_t size = f.size();
  if (size < 0) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    // A read may return fewer bytes than asked, so the loop goes on from `done`. Bytes added to
    // the file after its size was taken are not read.
    const long n = f.read_at(static_cast<std::int64_t>(done), text.data() + done, text.size() - done);
    if (n < 0) {
      errno = f.error();
      return false;
    }
    if (n == 0) break;  // the file got shorter since its size was taken
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  // `out` is replaced only here, so a failed read leaves the caller's text as it was.
  out = std::move(text);
  return true;
}

bool read_descriptor(int fd, std::string& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    // Reads to the end of input instead of asking for a size, since a pipe has none. On failure
    // `out` keeps what arrived before it.
    const ssize_t n = system_calls().read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

bool write_file(const std::string& path, std::string_view data) {
  // A device or pipe (/dev/null, /dev/stdout) is written into; renaming a new file onto
  // it would replace the device itself.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    File f;
    return f.open(path, OpenMode::append) && f.append(data.data(), data.size());
  }
  // The new content is built beside the target, so the rename stays within one directory and a
  // reader of `path` finds either the old file or the whole new one.
  const std::string temp = path + ".~wt";
  File f;
  if (!f.open(temp, OpenMode::create)) return false;
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on incomplete content.
  if (!f.write_at(0, data.data(), data.size()) || !f.sync_all() || !f.close()) {
    // Taken before the close below, which may record an error of its own.
    const int failure = f.error();
    f.close();
    errno = failure;
    remove_quietly(temp);
    return false;
  }
  if (system_calls().rename(temp.c_str(), path.c_str()) != 0) {
    remove_quietly(temp);
    return false;
  }
  // The new content is already in place here, so false from this step does not mean that the old
  // file survived.
  return sync_directory_of(path);
}

bool append_file(const std::string& path, std::string_view data) {
  File f;
  return f.open(path, OpenMode::append) && f.append(data.data(), data.size());
}

bool remove_file(const std::string& path) { return system_calls().unlink(path.c_str()) == 0; }

bool rename_file(const std::string& from, const std::string& to) {
  return system_calls().rename(from.c_str(), to.c_str()) == 0;
}

bool copy_file(const std::string& from, const std::string& to) {
  std::string data;
  // Only the bytes are carried over, held in memory as a whole; times and permission bits are not.
  return read_file(from, data) && write_file(to, data);
}

bool make_directory_new(const std::string& path, bool& existed) {
  existed = false;
  if (system_calls().mkdir(path.c_str(), 0777) == 0) return true;
  // mkdir reports EEXIST for a plain file of that name too, so only a directory counts as success.
  if (errno == EEXIST && is_directory(path)) {
    existed = true;
    return true;
  }
  return false;
}

bool make_directory(const std::string& path) {
  bool existed;
  return make_directory_new(path, existed);
}

bool remove_directory(const std::string& path) { return system_calls().rmdir(path.c_str()) == 0; }

std::vector<DirEntry> list_directory(const std::string& dir, std::string_view pattern) {
  std::vector<DirEntry> entries;
  const SystemCalls& sys = system_calls();
  DIR* d = sys.opendir(dir.empty() ? "/" : dir.c_str());
  // A directory that cannot be opened gives the same empty list as one without matches.
  if (d == nullptr) return entries;
  while (dirent* e = sys.readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!wildcard_match(pattern, name)) continue;
    DirEntry entry;
    entry.name = name;
    struct stat st;
    // Both "/" and an empty `dir` mean the root and give "/name"; "/x" gives "/x/name".
    const std::string full = (dir == "/" ? "" : dir) + "/" + name;
    // lstat looks at the link itself, stat at its target. A dangling link is therefore still
    // listed, marked as a link, with its other fields left as constructed.
    if (sys.lstat(full.c_str(), &st) == 0) entry.link = S_ISLNK(st.st_mode);
    if (sys.stat(full.c_str(), &st) == 0) {
      entry.directory = S_ISDIR(st.st_mode);
      entry.size = st.st_size;
      entry.modified = st.st_mtime;
    }
    entries.push_back(std::move(entry));
  }
  sys.closedir(d);
  // readdir promises no order; names are sorted by byte value, so "Z" comes before "a".
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

File::~File() { close(); }

// A descriptor has one owner: the source is left at -1, and its destructor then closes nothing.
File::File(File&& other) noexcept : fd_(other.fd_), errno_(other.errno_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed first, or its descriptor would leak; the self-assignment test
    // keeps this from closing the very file being moved.
    close();
    fd_ = other.fd_;
    errno_ = other.errno_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::open_descriptor(int fd) {
  close();
  // Works on a duplicate, so closing this File leaves the caller's `fd` open. The two still share
  // one file position.
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) errno_ = errno;
  return fd_ >= 0;
}

bool File::open(const std::string& path, OpenMode mode) {
  close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::read: flags |= O_RDONLY; break;
    case OpenMode::read_write: flags |= O_RDWR; break;
    case OpenMode::create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::create_new: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case OpenMode::append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  const SystemCalls& sys = system_calls();
  fd_ = retry_interrupted([&] { return sys.open(path.c_str(), flags, 0666); });
  if (fd_ < 0) {
    errno_ = errno;
    return false;
  }
  struct stat st;
  // Opening a directory for reading succeeds on POSIX, so it is turned away here. The error is set
  // after close(), which might record another.
  if (sys.fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    close();
    errno_ = EISDIR;
    return false;
  }
  return true;
}

bool File::close() {
  if (fd_ < 0) return true;
  // Linux releases the descriptor even when close is interrupted: never close it twice.
  const bool ok = system_calls().close(fd_) == 0 || errno == EINTR;
  if (!ok) errno_ = errno;
  // Cleared even after a failure, so a further close, such as the destructor's, does nothing and
  // returns true.
  fd_ = -1;
  return ok;
}

std::int64_t File::size() const {
  struct stat st;
  if (fd_ < 0 || system_calls().fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

long File::read_at(std::int64_t offset, void* buffer, std::size_t length) {
  // pread takes its own offset and leaves the file position alone; 0 means the end of the file.
  const ssize_t n = retry_interrupted([&] { return system_calls().pread(fd_, buffer, length, offset); });
  if (n < 0) errno_ = errno;
  return static_cast<long>(n);
}

bool File::write_fully(const void* data, std::size_t length, std::optional<std::int64_t> offset) {
  const SystemCalls& sys = system_calls();
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    // One write may take only part of the data: if 4 of 10 bytes at offset 100 are taken, the next
    // pass writes 6 at 104. Without an offset the descriptor's own position decides, which append
    // mode moves to the end for each write. Bytes written before a failure stay in the file.
    const ssize_t n = retry_interrupted(
        [&] { return offset ? sys.pwrite(fd_, p, length, *offset) : sys.write(fd_, p, length); });
    if (n <= 0) {
      errno_ = n < 0 ? errno : EIO;  // a write that takes nothing would never end
      return false;
    }
    p += n;
    if (offset) *offset += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool File::write_at(std::int64_t offset, const void* data, std::size_t length) {
  return write_fully(data, length, offset);
}

bool File::append(const void* data, std::size_t length) { return write_fully(data, length, std::nullopt); }

bool File::truncate(std::int64_t length) {
  // A length beyond the present end extends the file with zero bytes.
  if (retry_interrupted([&] { return system_calls().ftruncate(fd_, length); }) == 0) return true;
  errno_ = errno;
  return false;
}

bool File::sync() {
  // fdatasync flushes the data and what is needed to read it back, such as a new size, but may
  // leave out the times; sync_all flushes those too.
  if (retry_interrupted([&] { return system_calls().fdatasync(fd_); }) == 0) return true;
  errno_ = errno;
  return false;
}

bool File::sync_all() {
  if (retry_interrupted([&] { return system_calls().fsync(fd_); }) == 0) return true;
  errno_ = errno;
  return false;
}

bool File::identity(std::uint64_t& device, std::uint64_t& inode) const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
  // Device and inode together tell whether two paths lead to the same file; both outputs stay
  // untouched on failure.
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

bool File::lock(std::int64_t offset, std::int64_t length, bool exclusive) {
  // The braces zero l_pid, which the kernel requires for this kind of lock.
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  // The lock belongs to the open file description, not the process, so two separate opens conflict
  // even within one program. The call does not wait: a conflicting lock gives false at once.
  // Length 0 reaches to the end of the file, however far it grows.
  if (system_calls().fcntl_lock(fd_, F_OFD_SETLK, &fl) == 0) return true;
  errno_ = errno;
  return false;
}

bool File::unlock(std::int64_t offset, std::int64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  // A failure here shows only in the result and errno; errno_ keeps its earlier value.
  return system_calls().fcntl_lock(fd_, F_OFD_SETLK, &fl) == 0;
}

}  // namespace telun::os
