// volumes.cpp — statvfs and the mount table (/proc/self/mounts).
#include "platform/os/volumes.h"

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

namespace telun::os {

// Describes the volume under a path by joining statvfs sizes with the mount table's row for it.
// volume_of finds the deepest mount point above the path, then passes its type and place to
// kind_of. Network and optical types are decided by name alone; the mount point matters only for
// telling removable from fixed.
DriveKind kind_of(const std::string& fs, const std::string& mount_point) {
  static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs", "ceph",
                                         "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2"};
  for (const char* n : kNetwork)
    if (fs == n) return DriveKind::network;
  if (fs == "iso9660" || fs == "udf") return DriveKind::optical;
  const bool media = mount_point.rfind("/media/", 0) == 0 || mount_point.rfind("/run/media/", 0) == 0;
  if (media && (fs == "vfat" || fs == "exfat" || fs == "ntfs" || fs == "ntfs3" || fs == "fuseblk"))
    return DriveKind::removable;
  return DriveKind::fixed;
}

std::optional<VolumeInfo> volume_of(const std::string& path) {
  struct statvfs st;
  if (::statvfs(path.empty() ? "/" : path.c_str(), &st) != 0) return std::nullopt;
  VolumeInfo v;
  v.total_bytes = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
  // f_bavail leaves out blocks reserved for privileged users, so used space is not simply total
  // minus free.
  v.free_bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  // The longest mount point the path lies under.
  std::ifstream mounts("/proc/self/mounts");
  std::string line, best;
  while (std::getline(mounts, line)) {
    std::istringstream in(line);
    std::string device, point, fs;
    in >> device >> point >> fs;
    // The added slash keeps /home2 from counting as under /home.
    const bool under = point == "/" || path == point || path.rfind(point + "/", 0) == 0;
    // On equal length the later row wins, since a later mount on the same point covers the earlier
    // one.
    if (under && point.size() >= best.size()) {
      best = point;
      v.file_system = fs;
    }
  }
  v.label = best == "/" ? std::string() : best.substr(best.find_last_of('/') + 1);
  v.kind = kind_of(v.file_system, best);
  return v;
}

}  // namespace telun::os
