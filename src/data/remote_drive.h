// remote_drive.h — whether a file lies on a network file system (from its file system type).
#pragma once

#include <string>

namespace telun::data {

// NFS, SMB/CIFS, FUSE and the other network file systems listed in docs/tables.md.
bool on_remote_drive(const std::string& host_path);
// The same for a file system type as statfs reports it.
bool remote_file_system(long type);

}  // namespace telun::data
