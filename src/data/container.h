// container.h — table containers ".x__": member NN of a name with the extension "xNN".
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/files.h"

namespace telun::data {

// When the name's extension is "x" and two digits, gives the container's path and the member.
bool container_member_name(const std::string& path, std::string& container_path, int& member);

struct ContainerMember {
  std::int64_t base = 0;
  bool shared_change_map = false;   // marker 0x0002FFFF: the container's change map applies
  std::int64_t change_map_offset = 0;
  std::uint16_t granularity = 0, counters = 0;
};

// Locates a member in an open container; raises 253 (bad marker) or 254 (no such member).
ContainerMember locate_member(os::File& file, int member, const std::string& name);

}  // namespace telun::data
