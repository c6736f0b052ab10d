// container.cpp — the 12-byte container prefix and its member offset table.
#include "data/container.h"

#include <cctype>

#include "data/structure.h"
#include "shell/run_error.h"

namespace telun::data {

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

ContainerMember locate_member(os::File& file, int member, const std::string& name) {
  std::uint8_t prefix[12];
  if (file.read_at(0, prefix, sizeof prefix) != long(sizeof prefix)) raise_error(253, name);
  const std::uint32_t marker = get32(prefix);
  if (marker != 0x0001FFFF && marker != 0x0002FFFF) raise_error(253, name);
  const int slots = get16(prefix + 8);
  if (member >= slots) raise_error(254, name);
  std::uint8_t raw[4];
  if (file.read_at(12 + 4 * member, raw, 4) != 4) raise_error(254, name);
  ContainerMember m;
  m.base = get32(raw);
  if (m.base == 0 || m.base >= file.size()) raise_error(254, name);
  if (marker == 0x0002FFFF) {
    std::uint8_t table[400];
    const long n = file.read_at(12, table, sizeof table);
    std::uint32_t first = 0;
    for (long i = 0; i + 4 <= n && !first; i += 4) first = get32(table + i);
    if (first >= 4100) {
      std::uint8_t info[4];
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

}  // namespace telun::data
