// lock_manager_test.cpp — counted locks: a region locked twice stays locked after one unlock,
// the node table holds 254 regions, an unlock of what is not held is error 332, two OS files
// of one process exclude each other, a closed file leaves no nodes, and record regions.
#include <gtest/gtest.h>

#include "data/lock_manager.h"
#include "data/open_files.h"
#include "data/rdf_parser.h"
#include "data/remote_drive.h"
#include "data/table_file.h"
#include "error_of.h"
#include "platform/os/files.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

using telun::test::error_of;
using Locks = TableTest;

TEST_F(Locks, CountedRegionsKeepTheOsLockUntilTheLastUnlock) {
  os::File a, b;
  ASSERT_TRUE(os::write_file(path("t"), std::string(200, 'x')));
  ASSERT_TRUE(a.open(path("t"), os::OpenMode::read_write));
  // A second OS file of the same process plays the other station. Locks that belong to the whole
  // process would let it through, so the exclusion has to work for each open file.
  ASSERT_TRUE(b.open(path("t"), os::OpenMode::read_write));
  EXPECT_EQ(lock_region(&a, 102, 1), 0);
  EXPECT_EQ(lock_region(&a, 102, 1), 0);
  // The second lock raises the count of the same node, so the number of regions stays at 1.
  EXPECT_EQ(regions_held(&a), 1);
  EXPECT_EQ(lock_region(&b, 102, 1), -1) << "another handle is excluded";
  EXPECT_EQ(unlock_region(&a, 102, 1), 0);
  EXPECT_EQ(lock_region(&b, 102, 1), -1) << "one lock is still counted";
  EXPECT_EQ(unlock_region(&a, 102, 1), 0);
  EXPECT_EQ(regions_held(&a), 0);
  EXPECT_EQ(lock_region(&b, 102, 1), 0);
  EXPECT_EQ(unlock_region(&b, 102, 1), 0);
  // The count is back at 0, so a third unlock has no partner and is reported instead of ignored.
  EXPECT_EQ(error_of([&] { unlock_region(&a, 102, 1); }), kErrNotLocked);
}

TEST_F(Locks, OneFileUnderTwoNamesIsOneOsFile) {
  ASSERT_TRUE(os::write_file(path("t"), std::string(200, 'x')));
  int error = 0;
  const int a = open_shared(path("t"), FileAccess::read_write, error);
  // The path differs as text but leads to the same file, so comparing names alone would open it
  // twice.
  const int b = open_shared(dir_ + "/./t", FileAccess::read_write, error);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(shared_file(a), shared_file(b)) << "their locks are counted together, never against each other";
  EXPECT_EQ(lock_region(shared_file(a), 102, 1), 0);
  EXPECT_EQ(lock_region(shared_file(b), 102, 1), 0);
  close_shared(a);
  // One region with a count of 2 remains, which is why two unlocks follow through the other
  // handle.
  EXPECT_EQ(regions_held(shared_file(b)), 1) << "closing one handle keeps the other's locks";
  unlock_region(shared_file(b), 102, 1);
  unlock_region(shared_file(b), 102, 1);
  close_shared(b);
}

TEST_F(Locks, The255thRegionIsError331) {
  os::File f;
  ASSERT_TRUE(os::write_file(path("t"), std::string(1000, 'x')));
  ASSERT_TRUE(f.open(path("t"), os::OpenMode::read_write));
  // The table of nodes is shared by the whole process, so the test starts from what is already in
  // use and fills just the rest.
  const int before = nodes_in_use();
  for (int i = before; i < kLockNodes; ++i) ASSERT_EQ(lock_region(&f, i, 1), 0) << i;
  EXPECT_EQ(error_of([&] { lock_region(&f, 999, 1); }), kErrLockTableFull);
  // With the table full, a region that is already held still locks, because it needs no new node.
  EXPECT_EQ(lock_region(&f, 0 + before, 1), 0) << "a held region only counts up";
  // The result counts nodes and not locks: the region locked twice is counted once.
  EXPECT_EQ(forget_file(&f), kLockNodes - before);
  EXPECT_EQ(nodes_in_use(), before);
}

TEST_F(Locks, RecordRegionsByKindOfTable) {
  const Structure rda = parse_rdf("5 2\nab 2 2 0 6 32 6 32\n$\n");
  auto t = TableFile::create(path("a.rda"), rda);
  auto r = record_region(*t, 7);
  // Byte 102 is not derived from the record number. Record 1 uses it too in the retry test below,
  // so one lock covers the whole table.
  EXPECT_EQ(r.offset, 102);
  EXPECT_EQ(r.length, 1);
  t->close();
  const Structure foreign = parse_rdf("5 2 #\nab 2 1 0 10 32 10 32\n$\n");
  auto h = TableFile::create(path("h.dat"), foreign);
  r = record_region(*h, 3);
  // A headerless table locks the record's own bytes: record 3 starts at (3 - 1) * 10 = 20.
  EXPECT_EQ(r.offset, 20);
  EXPECT_EQ(r.length, 10);
  EXPECT_EQ(record_region(*h, -3).offset, 20) << "the unlock takes the absolute record number";
  h->close();
}

TEST_F(Locks, RecordLocksByDriveAndSetting) {
  const Structure rda = parse_rdf("5 2\nab 2 2 0 6 32 6 32\n$\n");
  auto t = TableFile::create(path("a.rda"), rda);
  // This setting is enough by itself, whatever the drive.
  settings().always_lock = true;
  EXPECT_TRUE(record_locks_apply(*t));
  settings().always_lock = false;
  settings().network_mode = true;
  // Compared with the drive check and not with a fixed value, because the temporary directory may
  // itself lie on a network drive.
  EXPECT_EQ(record_locks_apply(*t), on_remote_drive(path("a.rda")));
  settings().network_mode = false;
  EXPECT_FALSE(record_locks_apply(*t)) << "a local drive without always-lock takes no locks";
  t->close();
  // The file system numbers are passed in directly, so both answers are tested without mounting
  // such a drive.
  for (const long type : {0x6969L, 0xFF534D42L, 0xFE534D42L, 0x517BL, 0x65735546L}) EXPECT_TRUE(remote_file_system(type));
  for (const long type : {0xEF53L, 0x58465342L, 0x01021994L, 0x9123683EL}) EXPECT_FALSE(remote_file_system(type));
}

TEST_F(Locks, LockingARecordRetriesInSeriesThenError28) {
  const Structure rda = parse_rdf("5 2\nab 2 2 0 6 32 6 32\n$\n");
  auto t = TableFile::create(path("a.rda"), rda);
  os::File other;
  ASSERT_TRUE(other.open(path("a.rda"), os::OpenMode::read_write));
  // Locked on the OS file itself, past the counted nodes, as a different program would do it.
  ASSERT_TRUE(other.lock(102, 1));
  // Two series with a pause of 1 ms keep the wait short and still pass through both outcomes, the
  // notice and the error.
  settings().lock_series = 2;
  settings().lock_retry_ms = 1;
  int notices = 0;
  settings().lock_notice = [&](int number, const std::string&) { notices += number == kErrLockNotObtained; };
  EXPECT_EQ(error_of([&] { lock_record(*t, 1); }), kErrLockNotObtained);
  EXPECT_EQ(notices, 1) << "the first series is reported, the second raises";
  other.unlock(102, 1);
  // The failed attempt must leave nothing behind: once the other lock is gone, the same record
  // locks and unlocks without an error.
  lock_record(*t, 1);
  unlock_record(*t, 1);
  t->close();
}

}  // namespace
}  // namespace telun::data::test
