// volumes.h — what a folder's file system is: its size, free space, type and kind of drive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace telun::os {

// The kinds of drive the disk list shows.
enum class DriveKind { fixed, removable, optical, network };

struct VolumeInfo {
  std::uint64_t total_bytes = 0, free_bytes = 0;
  std::string file_system;  // "ext4", "nfs4", ... from the mount table
  std::string label;        // the mount point's last name ("" for /)
  DriveKind kind = DriveKind::fixed;
};

// The volume holding a host path; nullopt when it cannot be asked.
std::optional<VolumeInfo> volume_of(const std::string& host_path);

// The kind a file system type stands for: network file systems (nfs, cifs, smb3, fuse.sshfs,
// 9p, ...), optical (iso9660, udf), removable (vfat, exfat, ntfs under /media or /run/media),
// and fixed for the rest.
DriveKind kind_of(const std::string& file_system, const std::string& mount_point);

}  // namespace telun::os
