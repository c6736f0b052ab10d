// container.h — table containers ".x__": member NN of a name with the extension "xNN".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/files.h"

namespace telun::data {

// When the name's extension is "x" and two digits, gives the container's path and the member.
bool container_member_name(const std::string& path, std::string& container_path, int& member);

inline constexpr std::uint32_t kContainerMarker = 0x0001FFFF;
inline constexpr std::uint32_t kContainerMapMarker = 0x0002FFFF;
inline constexpr int kContainerSlots = 100;  // member slots of a container this run time creates

struct ContainerMember {
  std::int64_t base = 0;
  std::int64_t limit = 0;           // base of the member that follows it in the file; 0: none
  bool shared_change_map = false;   // marker 0x0002FFFF: the container's change map applies
  std::int64_t change_map_offset = 0;
  std::uint16_t granularity = 0, counters = 0;
};

// Locates a member in an open container; raises 253 (bad marker) or 254 (no such member).
ContainerMember locate_member(os::File& file, int member, const std::string& name);

// Base of the first member after `base` (where a member must stop growing); 0 when it is last.
std::int64_t member_limit(os::File& file, std::int64_t base);

// Makes room for a new member NN at the end of a container (writing the prefix and an empty
// slot table into an empty file); the slot is filled by publish_member once the member's
// table is written, so that readers never see a member without its header. Raises 253 for
// a file that is not a container and 254 for a member number outside the slots.
std::int64_t reserve_member(os::File& file, int member, const std::string& name);
bool publish_member(os::File& file, int member, std::int64_t base);
// The numbers of the members a container file holds (none when it is no container).
std::vector<int> container_members(const std::string& host_path);

}  // namespace telun::data
