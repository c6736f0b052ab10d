// system_info.h — what start-up asks about the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace telun::os {

// Memory the system could give this process now, in bytes (MemAvailable).
std::uint64_t available_physical_memory();
// A text that identifies this machine and stays the same across runs
// (/etc/machine-id, else the D-Bus machine id, else the host name).
std::string machine_identity();
// The two-letter language of the user's locale ("cs", "en"; "" when none).
std::string system_language();
// An environment variable (UTF-8), nullopt when it is not set.
std::optional<std::string> environment_variable(const std::string& name);
// Kernel and distribution as one line ("Linux 6.1.0 / Debian GNU/Linux 12 (bookworm)").
std::string system_version();

}  // namespace telun::os
