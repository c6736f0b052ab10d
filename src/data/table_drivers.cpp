// table_drivers.cpp — the table drivers, in the order they are asked for a name, and the
// open and create that pick one.
#include "data/table_drivers.h"

#include <cctype>

#include "data/container.h"
#include "data/container_table.h"
#include "data/dbase_table.h"
#include "data/headerless_table.h"
#include "data/null_table.h"
#include "data/open_files.h"
#include "data/rda_table.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Picks the implementation behind TableFile::open and TableFile::create by asking the entries of
// one table in order whether they claim the host path. The last entry takes any name and decides
// by content: a file with a table header opens as an RdaTable, one without it needs a structure
// from the caller. SharedHandle keeps the shared file number during that decision and closes it if
// an error is raised, until take() hands it to the table.
bool is_null_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name == "null.rda";
}

// Asks just whether the name parses as a container member; the parts it yields are dropped here.
bool is_member_name(const std::string& path) {
  std::string container;
  int member = 0;
  return container_member_name(path, container, member);
}

bool any_name(const std::string&) { return true; }

// A file of this run time's tables: with a header an ".rda", else records only.
std::unique_ptr<TableFile> open_table_file(const std::string& path, const Structure* structure,
                                           const OpenOptions& options) {
  // Owns the number while the header is read, so an error raised there or below closes the file
  // again.
  SharedHandle handle(path, false, 44);
  TableHeader header;
  if (read_table_header(handle.file(), 0, path, header)) return RdaTable::open(path, handle.take(), header, structure, options);
  // Without a header the file says nothing about its fields, so the caller's structure is
  // required.
  if (!structure) raise_error(kErrFileUnreadable, path);
  return HeaderlessTable::open(path, handle.take(), 0, 0, *structure, options);
}

std::unique_ptr<TableFile> create_table_file(const std::string& path, const Structure& structure,
                                             const CreateOptions& options) {
  // Foreign structures are created without a header even if the options do not ask for it.
  if ((structure.flags() & sf::kForeign) || options.headerless) return HeaderlessTable::create(path, structure, options);
  return RdaTable::create(path, structure, options);
}

struct TableDriver {
  const char* name;
  bool (*claims)(const std::string& host_path);
  std::unique_ptr<TableFile> (*open)(const std::string&, const Structure*, const OpenOptions&);
  std::unique_ptr<TableFile> (*create)(const std::string&, const Structure&, const CreateOptions&);
};

// Order matters: "null.rda" would also be accepted by "file". A new driver has to stand before
// that last entry, or it is never asked.
const TableDriver kDrivers[] = {
    {"null", is_null_name, NullTable::open, NullTable::create},
    {"container", is_member_name, ContainerMemberTable::open, ContainerMemberTable::create},
    {"dbase", DbfTable::claims, DbfTable::open, DbfTable::create},
    {"file", any_name, open_table_file, create_table_file},
};

const TableDriver& driver_for(const std::string& host_path) {
  for (const TableDriver& d : kDrivers)
    if (d.claims(host_path)) return d;
  // Not reached while the last entry claims any name; it keeps a valid result if that changes.
  return kDrivers[std::size(kDrivers) - 1];
}

}  // namespace

std::unique_ptr<TableFile> TableFile::create(const std::string& host_path, const Structure& structure,
                                             const CreateOptions& options) {
  return driver_for(host_path).create(host_path, structure, options);
}

std::unique_ptr<TableFile> TableFile::open(const std::string& host_path, const Structure* structure,
                                           const OpenOptions& options) {
  return driver_for(host_path).open(host_path, structure, options);
}

SharedHandle::SharedHandle(const std::string& host_path, bool create, int error_number,
                           const std::string& program_name) {
  int error = 0;
  number_ = open_shared(host_path, create ? FileAccess::create : FileAccess::read, error, program_name);
  // The message names the program's own name for the file if one was given, else the host path.
  if (number_ < 0) raise_error(error_number, program_name.empty() ? host_path : program_name);
}

// After take() the number is -1 and nothing is closed here.
SharedHandle::~SharedHandle() {
  if (number_ >= 0) close_shared(number_);
}

os::File& SharedHandle::file() const { return *shared_file(number_); }

// Ownership passes to the caller, who has to see to closing the number. file() must not be used
// afterwards.
int SharedHandle::take() {
  const int n = number_;
  number_ = -1;
  return n;
}

bool read_table_header(os::File& file, std::int64_t base, const std::string& name, TableHeader& out) {
  // Zeroed, so that a short read leaves defined bytes for decode_header.
  std::uint8_t raw[kHeaderBytes] = {};
  const long n = file.read_at(base, raw, kHeaderReadBytes);
  if (n < 0) raise_error(kErrRecordRead, name);
  out = decode_header(raw);
  // The marker shows that a header was meant, so a short one is an error. A short file without the
  // marker just gives false and can still be a headerless table.
  if (n >= 4 && out.marker == kHeaderMarker && n < long(kHeaderReadBytes)) raise_error(kErrRecordRead, name);  // cut short
  // `out` is filled in even when the result is false, so callers must go by the result.
  return n == long(kHeaderReadBytes) && is_table_header(out);
}

}  // namespace telun::data
