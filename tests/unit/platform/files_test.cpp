// Whole-file writes: a device or pipe in the target's place is written into, never replaced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/files.h"

using namespace telun::os;

TEST(WriteFile, APipeInTheTargetsPlaceGetsTheBytesAndStaysAPipe) {
  char dir[] = "/tmp/write_fileXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fifo = std::string(dir) + "/screen";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(write_file(fifo, "cells"));
  char buffer[16] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "cells");
  ::close(reader);
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // A plain file is still replaced whole.
  const std::string plain = std::string(dir) + "/plain";
  ASSERT_TRUE(write_file(plain, "first text"));
  ASSERT_TRUE(write_file(plain, "new"));
  std::string back;
  ASSERT_TRUE(read_file(plain, back));
  EXPECT_EQ(back, "new");
  std::system(("rm -rf " + std::string(dir)).c_str());
}
