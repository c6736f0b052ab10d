// open_files.h — the shared open-file table: one OS handle per distinct file, shared by up
// to 253 handles that each keep their own position.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/files.h"

namespace telun::data {

inline constexpr int kMaxOpenHandles = 253;

enum class FileAccess { read, read_write, create };

// Opens through the table (retrying sharing and lock failures up to 20 times); returns a
// handle, or -1 with the OS error in `error`. `program_name` is the name the program used
// (for the name-check warnings); empty takes the path.
int open_shared(const std::string& host_path, FileAccess access, int& error, const std::string& program_name = {});
// Drops one use; the OS handle closes with the last one.
void close_shared(int handle);
os::File* shared_file(int handle);
std::int64_t& shared_position(int handle);
bool shared_writable(int handle);
// Handles in use (for tests and diagnostics).
int shared_handle_count();

}  // namespace telun::data
