// container_table.cpp — creating, opening and growing members of table containers.
#include "data/lock_manager.h"
#include "data/container_table.h"

#include "data/headerless_table.h"
#include "data/open_files.h"
#include "data/table_drivers.h"
#include "data/table_settings.h"
#include "platform/os/clock.h"
#include "shell/run_error.h"

namespace telun::data {

ContainerMemberTable::~ContainerMemberTable() { close_quietly(); }

std::unique_ptr<TableFile> ContainerMemberTable::create(const std::string& host_path, const Structure& structure,
                                                        const CreateOptions& options) {
  std::unique_ptr<ContainerMemberTable> t(new ContainerMemberTable());
  t->begin_create(host_path, structure, options);
  if (structure.flags() & sf::kForeign) t->fail(kErrBadStructure);  // a member needs its header
  std::string container;
  int member = 0;
  container_member_name(host_path, container, member);
  t->reserve(container, member);
  t->write_new_table(options, tf::kContainer);
  t->publish(member);
  t->finish_create(options);
  return t;
}

// A new member goes at the end of the container (created when missing); its slot is filled
// once the member is written, all under a lock of the container's prefix.
void ContainerMemberTable::reserve(const std::string& container, int member) {
  int error = 0;
  const bool exists = os::file_exists(container);
  const int n = open_shared(container, exists ? FileAccess::read_write : FileAccess::create, error, path_);
  if (n < 0) fail(kErrContainerOpen);
  attach(n, 0);
  os::File* f = io_.file();
  try {
    lock_waiting(0, 12);
    prefix_locked_ = true;
    io_.attach(f, reserve_member(*f, member, path_));
  } catch (const RunError&) {
    release();
    throw;
  }
}

void ContainerMemberTable::publish(int member) {
  os::File* f = io_.file();
  const bool ok = io_.flush() && publish_member(*f, member, io_.base());
  unlock_region(f, 0, 12);
  prefix_locked_ = false;
  if (!ok) fail(kErrWriteLocked);
}

std::unique_ptr<TableFile> ContainerMemberTable::open(const std::string& host_path, const Structure* structure,
                                                      const OpenOptions& options) {
  std::string container;
  int number = 0;
  container_member_name(host_path, container, number);
  SharedHandle handle(container, false, 345, host_path);
  const ContainerMember m = locate_member(handle.file(), number, host_path);
  TableHeader header;
  if (!read_table_header(handle.file(), m.base, host_path, header)) {
    if (!structure) raise_error(kErrFileUnreadable, host_path);
    return HeaderlessTable::open(host_path, handle.take(), m.base, m.limit, *structure, options);
  }
  if (m.shared_change_map) {
    header.change_map_offset = std::uint32_t(m.change_map_offset - m.base);
    header.change_map_granularity = m.granularity;
    header.change_map_counters = m.counters;
    header.flags |= tf::kChangeMap;
  }
  std::unique_ptr<ContainerMemberTable> t(new ContainerMemberTable());
  t->path_ = host_path;
  t->network_ = options.network;
  t->write_header_ = options.write_header;
  t->attach(handle.take(), m.base, m.limit);
  t->open_with_header(header, structure, options);
  return t;
}

// The change map of a header read again stays the one the member was opened with.
void ContainerMemberTable::adopt_header(const TableHeader& fresh) {
  const TableHeader mine = header_;
  header_ = fresh;
  header_.change_map_offset = mine.change_map_offset;
  header_.change_map_granularity = mine.change_map_granularity;
  header_.change_map_counters = mine.change_map_counters;
  header_.flags |= mine.flags & tf::kChangeMap;
}

// Another member may have been put after this one since it was opened, or the one after it
// moved away: growth stops at the next one as the container says now.
void ContainerMemberTable::before_growth() { io_.set_limit(member_limit(*io_.file(), io_.base())); }

void ContainerMemberTable::release() {
  if (file_number_ < 0) return;
  unlock_header();
  if (prefix_locked_) {
    unlock_region(io_.file(), 0, 12);
    prefix_locked_ = false;
  }
  RdaTable::release();
}

}  // namespace telun::data
