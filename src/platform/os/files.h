// files.h — POSIX files behind a small interface: whole-file helpers, an open file handle
// with positioned I/O and byte-range locks, and directory listing. Paths are host paths.
//
// Byte-range locks are Linux open-file-description locks (F_OFD_SETLK): they belong to one
// open handle, as Windows locks did, so two handles of one process conflict and closing one
// handle keeps the locks of another. They stay advisory: writers must lock first.
//
// Failures: a call interrupted by a signal (EINTR) is made again and a short write goes on
// with the rest, so false always means the operating system refused (ENOSPC, EIO, ...); the
// failing call's errno is left in errno (File::error() for a handle).
//
// Durability: write_file survives a power loss: it writes a temporary file beside the target,
// syncs it, renames it over the target and syncs the directory, so afterwards the target holds
// either the old or the new contents, never a mix. Everything else here writes into the
// system's cache only: File::write_at and append are durable after File::sync; append_file,
// rename_file and the directory calls are not synced. copy_file writes as write_file does.
// The system calls go through platform/os/system_calls.h.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::os {

bool file_exists(const std::string& path);       // any kind of entry
bool is_directory(const std::string& path);
std::optional<std::int64_t> file_size(const std::string& path);
std::optional<std::time_t> modification_time(const std::string& path);
// Access and modification times to the nanosecond, to put back after a write that should
// not count as a change of the file.
struct FileTimes {
  std::int64_t accessed_ns = 0;
  std::int64_t modified_ns = 0;
};
std::optional<FileTimes> file_times(const std::string& path);
bool set_file_times(const std::string& path, const FileTimes& times);
// The whole file; false (and out unchanged) when it cannot be opened or a read fails.
bool read_file(const std::string& path, std::string& out);
// Everything an open descriptor of the process gives until its end (0: standard input).
bool read_descriptor(int fd, std::string& out);
// Replaces the file durably (see above); a failure before the rename leaves the old file
// whole and no temporary file behind. False after the rename (the directory could not be
// synced) means the new contents are in place but may not survive a power loss.
bool write_file(const std::string& path, std::string_view data);
bool append_file(const std::string& path, std::string_view data);
bool remove_file(const std::string& path);
bool rename_file(const std::string& from, const std::string& to);
bool copy_file(const std::string& from, const std::string& to);
bool make_directory(const std::string& path);       // true when it exists afterwards
bool make_directory_new(const std::string& path, bool& existed);
bool remove_directory(const std::string& path);

struct DirEntry {
  std::string name;
  bool directory = false;   // a folder, or a link to one
  bool link = false;        // a symbolic link
  std::int64_t size = 0;
  std::time_t modified = 0;
};
// Entries of a directory whose names match a DOS wildcard pattern, sorted by name;
// "." and ".." are left out.
std::vector<DirEntry> list_directory(const std::string& dir, std::string_view pattern = "*");

enum class OpenMode { read, read_write, create, create_new, append };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // create truncates or makes the file; create_new fails when it exists.
  bool open(const std::string& path, OpenMode mode);
  // Writes go to a copy of an open descriptor of the process (1 standard output, 2 error).
  bool open_descriptor(int fd);
  // False when the system reports a failed write-back at close (the handle is closed anyway).
  bool close();
  bool is_open() const { return fd_ >= 0; }
  int error() const { return errno_; }  // errno of the last failure

  std::int64_t size() const;
  // Reads up to length bytes at offset; returns the count (0 at the end, -1 on failure).
  long read_at(std::int64_t offset, void* buffer, std::size_t length);
  bool write_at(std::int64_t offset, const void* data, std::size_t length);
  bool append(const void* data, std::size_t length);
  bool truncate(std::int64_t length);
  bool sync();      // the data written so far is durable (fdatasync)
  bool sync_all();  // the data and all the file's metadata are durable (fsync)
  // The file's device and inode: two handles of one file give the same.
  bool identity(std::uint64_t& device, std::uint64_t& inode) const;

  // Byte-range locks: exclusive or shared, never waiting; false when another holder has it.
  bool lock(std::int64_t offset, std::int64_t length, bool exclusive = true);
  bool unlock(std::int64_t offset, std::int64_t length);

 private:
  // Writes all of data, at offset or (without one) at the end.
  bool write_fully(const void* data, std::size_t length, std::optional<std::int64_t> offset);

  int fd_ = -1;
  int errno_ = 0;
};

}  // namespace telun::os
