// Windows paths on the host file system: drives, separators, case resolution, wildcards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/volumes.h"
#include "platform/os/text.h"

using namespace telun::os;
namespace fs = std::filesystem;

// Checks path translation against a small real directory tree, then wildcard matching, text
// conversion, file locks and drive kinds on their own. The fixture builds the tree under the
// temporary directory, maps C: to it and makes C: current, so a host path can be worked out by
// hand from the tree's root. Drive mappings are reached through free functions and outlive a
// single call, so a test that maps a drive has to unmap it again.
class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps two runs at the same time out of each other's tree.
    root = fs::temp_directory_path() / ("paths_test_" + std::to_string(::getpid()));
    fs::create_directories(root / "App" / "Data");
    // Stored in mixed case so that lookups spelt in another case must find the name on disk, not
    // just echo the request.
    write_file((root / "App" / "Data" / "Invoice.CMD").string(), "x");
    write_file((root / "App" / "Účty.txt").string(), "y");
    map_drive('C', root.string());
    // The case "\app\data\" names no drive, so it resolves through the current one.
    set_current_drive('C');
  }
  void TearDown() override {
    unmap_drive('C');
    fs::remove_all(root);
  }
  fs::path root;
};

TEST_F(Paths, DriveSeparatorsAndCase) {
  const std::string r = root.string();
  struct Case {
    const char* win;
    std::string host;
  } cases[] = {
      {"C:\\app\\data\\invoice.cmd", r + "/App/Data/Invoice.CMD"},
      {"c:/APP/DATA/INVOICE.cmd", r + "/App/Data/Invoice.CMD"},
      {"\\app\\data\\", r + "/App/Data/"},
      {"C:\\app\\new\\file.txt", r + "/App/new/file.txt"},   // missing parts kept as spelt
      {"C:\\app\\data\\..\\účty.TXT", r + "/App/Účty.txt"},   // letters of the internal set fold
      {"Q:\\x", "/x"},                                         // unmapped drive: the root
  };
  for (const auto& c : cases) EXPECT_EQ(host_path(c.win), c.host) << c.win;
  // The literal form still maps the drive and turns the separators, but keeps APP as spelt
  // although the directory on disk is App.
  EXPECT_EQ(host_path_literal("C:\\APP"), r + "/APP");
  EXPECT_EQ(windows_path(r + "/App/Data"), "C:\\App\\Data");
  // Outside every mapped directory the path goes on a drive that stands for the root.
  const std::string outside = windows_path("/usr/share");
  // The letter of the drive standing for the root is not fixed, so the comparison starts at the
  // colon.
  EXPECT_EQ(outside.substr(1), ":\\usr\\share");
  EXPECT_EQ(host_path(outside), "/usr/share");
}

TEST_F(Paths, DriveSpecs) {
  // The lower-case letter is taken as D, and the slash at the end is dropped from the stored
  // directory.
  EXPECT_TRUE(map_drive_assignment("d=/mnt/share/"));
  EXPECT_EQ(mapped_drive('D').value_or(""), "/mnt/share");
  // Refused in turn: two letters before the equals sign, a digit as the drive, and an empty
  // directory.
  EXPECT_FALSE(map_drive_assignment("dd=/x"));
  EXPECT_FALSE(map_drive_assignment("1=/x"));
  EXPECT_FALSE(map_drive_assignment("E="));
  // TearDown unmaps C: and leaves other drives alone, so D: has to go here.
  unmap_drive('D');
}

TEST(Wildcards, DosPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {{"*.cmd", "PROG.CMD", true}, {"*.cmd", "prog.cmp", false}, {"p?og.*", "prog.x", true},
               {"*.*", "noext", true},      {"*", "", true},                {"a*b*c", "aXbYc", true},
               {"a*b*c", "aXbY", false},    {"?", "ab", false}};
  // "*.*" also takes a name with no dot, as in DOS, and "?" stands for exactly one character, so
  // "ab" fails it.
  for (const auto& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(InternalText, Utf8Border) {
  const std::string internal = "\xC3\xC5\xE3 \xB7\xC0";  // č ě Č, a line and a corner
  const std::string utf8 = internal_to_utf8(internal);
  EXPECT_EQ(utf8, "čěČ ─╔");
  EXPECT_EQ(utf8_to_internal(utf8), internal);
  EXPECT_EQ(utf8_to_internal("łą"), "la");                                     // base letters
  // With true, a letter outside the internal set becomes four bytes: 02 FD, then the code point
  // low byte first, so U+0142 ends in 42 01.
  EXPECT_EQ(utf8_to_internal("ł", true), std::string("\x02\xFD\x42\x01", 4));  // wide escape
  EXPECT_EQ(internal_to_utf8(std::string("\x02\xFD\x42\x01", 4)), "ł");
  // 8A cannot start a UTF-8 sequence, so the byte is read as CP1250 instead of being dropped.
  EXPECT_EQ(utf8_to_internal("\x8A"), "\xF3");  // a CP1250 byte of an old file: Š
}

TEST(Files, OpenFileDescriptionLocksConflictWithinOneProcess) {
  const std::string path = (fs::temp_directory_path() / ("locks_" + std::to_string(::getpid()))).string();
  // Two separate opens of one path give two open file descriptions. Classic POSIX record locks
  // belong to the process and would let b take the range a holds.
  File a, b;
  ASSERT_TRUE(a.open(path, OpenMode::create));
  ASSERT_TRUE(b.open(path, OpenMode::read_write));
  EXPECT_TRUE(a.lock(102, 1));
  EXPECT_FALSE(b.lock(102, 1));
  EXPECT_TRUE(b.lock(103, 1));
  // Under classic record locks, closing one descriptor drops the process's locks on that file.
  // Here b must keep byte 103 while byte 102, held by a, becomes free for c.
  a.close();  // another handle's locks stay
  File c;
  ASSERT_TRUE(c.open(path, OpenMode::read_write));
  EXPECT_FALSE(c.lock(103, 1));
  EXPECT_TRUE(c.lock(102, 1));
  remove_file(path);
}

// The kind of drive a file system type stands for.
TEST(Volumes, KindsOfDrives) {
  using telun::os::DriveKind;
  struct Case {
    const char* fs;
    const char* point;
    DriveKind want;
  } cases[] = {
      {"ext4", "/", DriveKind::fixed},          {"nfs4", "/srv/share", DriveKind::network},
      {"cifs", "/mnt/win", DriveKind::network}, {"fuse.sshfs", "/home/a/remote", DriveKind::network},
      {"iso9660", "/media/cd", DriveKind::optical}, {"vfat", "/media/usb", DriveKind::removable},
      {"vfat", "/boot/efi", DriveKind::fixed},  {"exfat", "/run/media/a/stick", DriveKind::removable},
  };
  // The type alone does not settle vfat: under /media it is a removable drive, at /boot/efi a
  // fixed one.
  for (const Case& c : cases) EXPECT_EQ(telun::os::kind_of(c.fs, c.point), c.want) << c.fs << " " << c.point;
  const auto root = telun::os::volume_of("/");
  ASSERT_TRUE(root);
  EXPECT_GT(root->total_bytes, 0u);
}
