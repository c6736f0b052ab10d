// Files under failing system calls: interrupted calls are made again, short writes are
// completed, refusals (ENOSPC, EIO) are reported and the old file stays whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/system_calls.h"

using namespace telun::os;
namespace fs = std::filesystem;

namespace {

class FileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    root = fs::temp_directory_path() / ("file_faults_test_" + std::to_string(::getpid()));
    fs::create_directories(root);
    target = (root / "data.txt").string();
    ASSERT_TRUE(write_file(target, "old contents"));
  }
  void TearDown() override { fs::remove_all(root); }

  // Call this outside a ScopedSystemCalls block, or the read goes through the faulty calls too.
  std::string contents() {
    std::string text;
    EXPECT_TRUE(read_file(target, text));
    return text;
  }
  // The names left in the folder: a failed write must not leave its temporary file.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root)) out.push_back(e.path().filename().string());
    return out;
  }

  fs::path root;
  std::string target;
};

// Fails a call with `error` the first `times` times, then lets it through.
template <typename Call>
Call failing(Call real, int error, int times) {
  // The count is shared because copying a std::function copies the lambda; all copies then draw on
  // the same number of failures.
  auto left = std::make_shared<int>(times);
  // The return type is spelled out because -1 is an int while the real call may return a wider
  // type, and a lambda cannot deduce two different types.
  return [real, error, left](auto... args) -> typename Call::result_type {
    if (*left > 0) {
      --*left;
      errno = error;
      return -1;
    }
    return real(args...);
  };
}

// 61 bytes, so the 7-byte limit on writes below needs at least nine pieces.
const std::string kNew = "the new contents, long enough to be written in several pieces";

TEST_F(FileFaults, InterruptedCallsAndShortWritesStillWriteEverything) {
  struct Case {
    const char* name;
    std::function<void(SystemCalls&)> fault;
  } cases[] = {
      {"open interrupted", [](SystemCalls& c) { c.open = failing(c.open, EINTR, 2); }},
      {"pwrite interrupted", [](SystemCalls& c) { c.pwrite = failing(c.pwrite, EINTR, 3); }},
      {"fsync interrupted", [](SystemCalls& c) { c.fsync = failing(c.fsync, EINTR, 1); }},
      {"pread interrupted", [](SystemCalls& c) { c.pread = failing(c.pread, EINTR, 2); }},
      {"close interrupted", [](SystemCalls& c) {
         // Linux has closed the descriptor all the same.
         c.close = [real = c.close](int fd) { real(fd); errno = EINTR; return -1; };
       }},
      {"short writes", [](SystemCalls& c) {
         // The capture copies the old function before the assignment replaces it; without that
         // copy the wrapper would call itself.
         c.pwrite = [real = c.pwrite](int fd, const void* p, size_t n, off_t at) { return real(fd, p, n < 7 ? n : 7, at); };
       }},
      {"short reads", [](SystemCalls& c) {
         // A read shorter than asked is not the end of the file, so the reader has to go on until
         // it has everything.
         c.pread = [real = c.pread](int fd, void* p, size_t n, off_t at) { return real(fd, p, n < 5 ? n : 5, at); };
       }},
  };
  for (const auto& c : cases) {
    // Each case starts from the real calls, so no fault carries over into the next.
    SystemCalls calls = real_system_calls();
    c.fault(calls);
    std::string read_back;
    {
      ScopedSystemCalls scoped(calls);
      EXPECT_TRUE(write_file(target, kNew)) << c.name;
      EXPECT_TRUE(read_file(target, read_back)) << c.name;
    }
    EXPECT_EQ(read_back, kNew) << c.name;
    EXPECT_EQ(names(), std::vector<std::string>{"data.txt"}) << c.name;
    // Puts the old text back; otherwise a later write that did nothing would still find kNew and
    // pass.
    ASSERT_TRUE(write_file(target, "old contents"));
  }
}

TEST_F(FileFaults, RefusedWritesAreReportedAndKeepTheOldFile) {
  struct Case {
    const char* name;
    std::function<void(SystemCalls&)> fault;
    int error;
  } cases[] = {
      {"disk full while writing", [](SystemCalls& c) {
         // The first piece goes in, then the disk is full.
         c.pwrite = [real = c.pwrite, calls = 0](int fd, const void* p, size_t n, off_t at) mutable -> ssize_t {
           if (calls++ == 0) return real(fd, p, n / 2, at);
           errno = ENOSPC;
           return -1;
         };
       }, ENOSPC},
      {"write takes nothing", [](SystemCalls& c) {
         // Zero bytes taken without an errno must end in EIO and not in an endless retry.
         c.pwrite = [](int, const void*, size_t, off_t) -> ssize_t { return 0; };
       }, EIO},
      {"fsync fails", [](SystemCalls& c) { c.fsync = failing(c.fsync, EIO, 1); }, EIO},
      {"close fails", [](SystemCalls& c) {
         // The descriptor is really closed, so the test leaks none. An EIO here makes the write
         // fail, while the EINTR of the test above does not.
         c.close = [real = c.close](int fd) { real(fd); errno = EIO; return -1; };
       }, EIO},
      {"rename fails", [](SystemCalls& c) { c.rename = failing(c.rename, EIO, 1); }, EIO},
      {"temporary file cannot be made", [](SystemCalls& c) { c.open = failing(c.open, ENOSPC, 1); }, ENOSPC},
  };
  for (const auto& c : cases) {
    SystemCalls calls = real_system_calls();
    c.fault(calls);
    bool ok;
    int error;
    {
      ScopedSystemCalls scoped(calls);
      ok = write_file(target, kNew);
      // Saved at once, before the end of the scope or a later call can change errno.
      error = errno;
    }
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    // Read with the real calls, as the scope has ended.
    EXPECT_EQ(contents(), "old contents") << c.name;
    EXPECT_EQ(names(), std::vector<std::string>{"data.txt"}) << c.name;
  }
}

TEST_F(FileFaults, FailedReadIsReportedNotReturnedInPart) {
  SystemCalls calls = real_system_calls();
  // The first few bytes come, then the device fails.
  calls.pread = [real = calls.pread, reads = 0](int fd, void* p, size_t n, off_t at) mutable -> ssize_t {
    // Three bytes, "old", are delivered before the failure, so there is a partial text that could
    // leak into the result.
    if (reads++ == 0) return real(fd, p, n < 3 ? n : 3, at);
    errno = EIO;
    return -1;
  };
  // A recognisable value shows that a failed read leaves the caller's string as it was, neither
  // emptied nor partly filled.
  std::string out = "untouched";
  bool ok;
  int error;
  {
    ScopedSystemCalls scoped(calls);
    ok = read_file(target, out);
    error = errno;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, EIO);
  EXPECT_EQ(out, "untouched");
}

TEST_F(FileFaults, AppendCompletesShortWritesAndReportsDiskFull) {
  SystemCalls calls = real_system_calls();
  int writes = 0;
  calls.write = [real = calls.write, &writes](int fd, const void* p, size_t n) -> ssize_t {
    // Four writes of up to 4 bytes go through. The first append takes three, 4 + 4 + 1 bytes; the
    // second gets "+mor" written and fails on its last byte, so the error comes in the middle of
    // an append.
    if (++writes > 4) {
      errno = ENOSPC;
      return -1;
    }
    return real(fd, p, n < 4 ? n : 4);
  };
  // Declared before f, so f is destroyed first, while these calls are still in place.
  ScopedSystemCalls scoped(calls);
  File f;
  ASSERT_TRUE(f.open(target, OpenMode::append));
  EXPECT_TRUE(f.append("+12345678", 9));  // three pieces
  EXPECT_FALSE(f.append("+more", 5));
  EXPECT_EQ(f.error(), ENOSPC);
}

// The new contents are synced before they replace the old ones, and the folder after.
TEST_F(FileFaults, WriteFileSyncsBeforeAndAfterTheRename) {
  SystemCalls calls = real_system_calls();
  std::vector<std::string> order;
  // fsync gets just a descriptor, so fstat is needed to tell the folder from the file.
  calls.fsync = [real = calls.fsync, &order](int fd) {
    struct stat st;
    ::fstat(fd, &st);
    order.push_back(S_ISDIR(st.st_mode) ? "sync folder" : "sync file");
    return real(fd);
  };
  calls.rename = [real = calls.rename, &order](const char* from, const char* to) {
    order.push_back("rename");
    return real(from, to);
  };
  {
    ScopedSystemCalls scoped(calls);
    ASSERT_TRUE(write_file(target, kNew));
  }
  // Were the rename first, a crash could leave the name on a file whose data never reached the
  // disk; without the folder sync the rename itself could be lost.
  EXPECT_EQ(order, (std::vector<std::string>{"sync file", "rename", "sync folder"}));
  EXPECT_EQ(contents(), kNew);
}

}  // namespace
