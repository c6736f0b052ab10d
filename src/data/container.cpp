// container.cpp — the 12-byte container prefix and its member offset table.
#include "data/container.h"

#include <cctype>
#include <vector>

#include "data/structure.h"
#include "shell/run_error.h"

namespace telun::data {

// Maps member names to slots of a container and finds, reserves and publishes members there;
// "DATA.x07" gives "DATA.x__" and member 7. The file starts with a marker at byte 0 and a slot
// count at byte 8, followed from byte 12 by 32-bit member bases, where zero means an empty slot.
// Adding a member takes a fixed order: reserve_member returns a base, the caller writes the table
// there, and publish_member then fills the slot.
bool container_member_name(const std::string& path, std::string& container_path, int& member) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot != 4) return false;
  const char x = path[dot + 1], d1 = path[dot + 2], d2 = path[dot + 3];
  if ((x != 'x' && x != 'X') || !std::isdigit(static_cast<unsigned char>(d1)) ||
      !std::isdigit(static_cast<unsigned char>(d2)))
    return false;
  member = (d1 - '0') * 10 + (d2 - '0');
  container_path = path.substr(0, dot + 2) + "__";
  return true;
}

std::int64_t member_limit(os::File& file, std::int64_t base) {
  std::uint8_t prefix[12];
  if (file.read_at(0, prefix, sizeof prefix) != long(sizeof prefix)) return 0;
  std::vector<std::uint8_t> table(std::size_t(get16(prefix + 8)) * 4);
  const long n = file.read_at(12, table.data(), table.size());
  std::int64_t limit = 0;
  for (long i = 0; i + 4 <= n; i += 4) {
    const std::int64_t other = get32(&table[std::size_t(i)]);
    // Slots need not follow file order, so the smallest larger base is sought: with bases 416,
    // 2000 and 1000, the limit for 416 is 1000.
    if (other > base && (limit == 0 || other < limit)) limit = other;
  }
  return limit;
}

ContainerMember locate_member(os::File& file, int member, const std::string& name) {
  std::uint8_t prefix[12];
  if (file.read_at(0, prefix, sizeof prefix) != long(sizeof prefix)) raise_error(kErrContainerMarker, name);
  const std::uint32_t marker = get32(prefix);
  if (marker != kContainerMarker && marker != kContainerMapMarker) raise_error(kErrContainerMarker, name);
  const int slots = get16(prefix + 8);
  if (member >= slots) raise_error(kErrNoContainerMember, name);
  std::vector<std::uint8_t> table(std::size_t(slots) * 4);
  // The table may be cut short as long as this member's slot was read; member 7 needs 32 bytes.
  if (file.read_at(12, table.data(), table.size()) < long(4 * member + 4)) raise_error(kErrNoContainerMember, name);
  ContainerMember m;
  m.base = get32(&table[std::size_t(4 * member)]);
  if (m.base == 0 || m.base >= file.size()) raise_error(kErrNoContainerMember, name);
  m.limit = member_limit(file, m.base);
  if (marker == kContainerMapMarker) {
    std::uint8_t table[400];
    const long n = file.read_at(12, table, sizeof table);
    std::uint32_t first = 0;
    for (long i = 0; i + 4 <= n && !first; i += 4) first = get32(table + i);
    // The four info bytes lie 4100 bytes before the first used slot's member and the map 4096
    // before it: a base of 8192 gives 4092 and 4096. A smaller base would wrap the unsigned
    // subtraction.
    if (first >= 4100) {
      std::uint8_t info[4];
      // If this read fails, shared_change_map stays false and the member is returned without the
      // map.
      if (file.read_at(first - 4100, info, 4) == 4) {
        m.shared_change_map = true;
        m.change_map_offset = std::int64_t(first) - 4096;
        m.granularity = get16(info);
        m.counters = get16(info + 2);
      }
    }
  }
  return m;
}

std::int64_t reserve_member(os::File& file, int member, const std::string& name) {
  std::int64_t size = file.size();
  if (size < 0) raise_error(kErrContainerOpen, name);
  if (size == 0) {
    std::vector<std::uint8_t> prefix(12 + 4 * kContainerSlots, 0);
    put32(prefix.data(), kContainerMarker);
    put16(prefix.data() + 8, kContainerSlots);
    if (!file.write_at(0, prefix.data(), prefix.size())) raise_error(kErrWriteLocked, name);
    size = std::int64_t(prefix.size());
  }
  std::uint8_t prefix[12];
  if (file.read_at(0, prefix, sizeof prefix) != long(sizeof prefix)) raise_error(kErrContainerMarker, name);
  const std::uint32_t marker = get32(prefix);
  if (marker != kContainerMarker && marker != kContainerMapMarker) raise_error(kErrContainerMarker, name);
  // The count comes from the file, since an existing container may have a different number of
  // slots than kContainerSlots.
  if (member >= get16(prefix + 8)) raise_error(kErrNoContainerMember, name);
  // Rounds up to a multiple of 16: a fresh container is 12 + 400 = 412 bytes long, so its first
  // member starts at 416.
  const std::int64_t base = (size + 15) / 16 * 16;
  // The slot holds 32 bits, so a larger base must be refused before publish_member narrows it.
  if (base > 0xFFFFFFF0ll) raise_error(kErrWriteLocked, name);
  return base;
}

// Data still buffered by the caller must be flushed first, as a filled slot makes the member
// visible to readers.
bool publish_member(os::File& file, int member, std::int64_t base) {
  std::uint8_t slot[4];
  put32(slot, std::uint32_t(base));
  return file.write_at(12 + 4 * member, slot, 4);
}

std::vector<int> container_members(const std::string& host_path) {
  std::vector<int> out;
  os::File f;
  std::uint8_t prefix[12];
  if (!f.open(host_path, os::OpenMode::read) || f.read_at(0, prefix, 12) != 12) return out;
  const std::uint32_t marker = get32(prefix);
  if (marker != kContainerMarker && marker != kContainerMapMarker) return out;
  const int slots = get16(prefix + 8);
  std::vector<std::uint8_t> table(4 * std::size_t(slots));
  // Unlike locate_member, this wants the whole slot table; a short one gives an empty list.
  if (f.read_at(12, table.data(), table.size()) != long(table.size())) return out;
  for (int i = 0; i < slots; ++i)
    if (get32(table.data() + 4 * i)) out.push_back(i);
  return out;
}

}  // namespace telun::data
