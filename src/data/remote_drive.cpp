// remote_drive.cpp — the network file system types.
#include "data/remote_drive.h"

#include <sys/vfs.h>

#include <cstdint>

namespace telun::data {

bool remote_file_system(long type) {
  switch (static_cast<std::uint32_t>(type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE (sshfs, rclone and other network mounts)
    case 0x564C:      // NCP
    case 0x01021997:  // 9P
    case 0x5346414F:  // AFS
    case 0x00C36400:  // Ceph
    case 0x73757245:  // Coda
    case 0x0BD00BD0:  // Lustre
    case 0x47504653:  // GPFS
    case 0x013111A8:  // IBRIX
    case 0x7461636F:  // OCFS2
    case 0x01161970:  // GFS2
      return true;
    default:
      return false;
  }
}

bool on_remote_drive(const std::string& host_path) {
  struct statfs s {};
  if (statfs(host_path.c_str(), &s) != 0) return false;
  return remote_file_system(static_cast<long>(s.f_type));
}

}  // namespace telun::data
