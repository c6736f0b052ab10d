// structure_loader.cpp — the loading rules for a table name's structure.
#include "data/structure_loader.h"

#include <cctype>

#include "data/dbase_header.h"
#include "data/rdf_parser.h"
#include "data/stored_structure.h"
#include "data/structure_code_page.h"
#include "data/table_file.h"
#include "data/table_header.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Finds a table's structure by trying sources in a fixed order and returning at the first that
// yields one. A ".dbf" name is answered by the dBase hook alone; other names go through the data
// file, the ".rdf" beside it, the ".dbf" beside it and then the ".xdf" files of the search
// directories. A data file that is refused does not end the search, but it is remembered and
// decides which error is raised at the end. Saving an ".xdf" writes the table name into the bytes
// that the search later compares.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Counts a dot only in the last path component: "dir.d/items" has no extension, "dir.d/items.rda"
// has its dot at 11.
std::size_t extension_dot(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find('/') == std::string::npos ? std::string::npos : path.rfind('/');
  return (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? std::string::npos : dot;
}

// Replaces an extension or adds one: both "dir/items.rda" and "dir/items" become "dir/items.rdf".
std::string with_extension(const std::string& path, const char* ext) {
  const std::size_t dot = extension_dot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + ext;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The structure block of a data file; false when the file has no header. Refusals propagate.
bool from_data_file(const std::string& path, LoadedStructure& out) {
  std::string head;
  os::File f;
  if (!f.open(path, os::OpenMode::read)) return false;
  std::uint8_t raw[4];
  // Checks the marker first, so that a missing, short or headerless file gives false instead of an
  // error from TableFile::open.
  if (f.read_at(0, raw, 4) != 4 || get32(raw) != kHeaderMarker) return false;
  f.close();
  auto table = TableFile::open(path);
  out.structure = table->structure();
  out.source = StructureSource::stored;
  out.file = path;
  table->close();
  return true;
}

// Compares the eight name bytes at offset 18, ignoring case and trailing blanks or zeros. A table
// "Customers" matches a stored "CUSTOMER", as just its first 8 characters count; a blank stored
// name matches nothing.
bool xdf_matches(const std::string& data, const std::string& name) {
  if (data.size() < kStoredHeaderBytes) return false;
  std::string stored = lower(data.substr(18, 8));
  while (!stored.empty() && (stored.back() == ' ' || stored.back() == '\0')) stored.pop_back();
  return !stored.empty() && stored == lower(name).substr(0, 8);
}

}  // namespace

// The structure a ".dbf" header stands for.
static bool dbase_structure(const std::string& host_path, Structure& out) {
  std::string bytes;
  DbfHeader h;
  if (!os::read_file(host_path, bytes) ||
      !decode_dbf_header(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), h))
    return false;
  out = dbf_structure(h);
  return true;
}

// Returns a reference to the one stored function, so assigning to it changes later loads. An empty
// function turns the dBase steps off.
std::function<bool(const std::string&, Structure&)>& dbase_structure_hook() {
  static std::function<bool(const std::string&, Structure&)> hook = dbase_structure;
  return hook;
}

LoadedStructure load_structure(const std::string& host_path, const std::vector<std::string>& search_dirs) {
  LoadedStructure out;
  const auto& dbase = dbase_structure_hook();
  // An explicit ".dbf" name has no fallback: if the header cannot be decoded, the load fails here.
  if (lower(host_path).ends_with(".dbf")) {
    if (dbase && dbase(os::resolve_case(host_path), out.structure)) {
      out.source = StructureSource::dbase;
      out.file = host_path;
      return out;
    }
    raise_error(kErrFileUnreadable, host_path);
  }
  bool refused = false;
  // ".rda" is added only to a name without an extension; "items.dat" is opened as it is.
  const std::string data = os::resolve_case(extension_dot(host_path) == std::string::npos ? host_path + ".rda" : host_path);
  try {
    if (from_data_file(data, out)) return out;
  } catch (const RunError& e) {
    // These two errors go straight to the caller. After others the search goes on, and a structure
    // found later still counts as success.
    if (e.number == 127 || e.number == 197) throw;
    refused = true;
  }
  const std::string rdf = os::resolve_case(with_extension(host_path, "rdf"));
  std::string text;
  if (os::read_file(rdf, text)) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
    // The binary form is known by its first word, 128, and the memory-image bit in word 2, at
    // bytes 4..5; hence at least 6 bytes.
    if (text.size() >= 6 && get16(b) == hw::kHeaderWords && (get16(b + 4) & sf::kMemoryImage)) {
      std::vector<std::uint16_t> w(text.size() / 2);
      for (std::size_t i = 0; i < w.size(); ++i) w[i] = get16(b + 2 * i);
      out.structure = Structure(std::move(w));
      out.source = StructureSource::binary_rdf;
      out.file = rdf;
      return out;
    }
    // An ".rdf" that starts with the data file marker is read as a data file, under the same rules
    // for refusals.
    if (text.size() >= 4 && get32(b) == kHeaderMarker) {
      try {
        if (from_data_file(rdf, out)) return out;
      } catch (const RunError& e) {
        if (e.number == 127 || e.number == 197) throw;
        refused = true;
      }
    } else {
      // Outside the try block, so compile errors of the text reach the caller and no later source
      // is tried.
      out.structure = parse_rdf(text);
      out.source = StructureSource::rdf_text;
      out.file = rdf;
      return out;
    }
  }
  const std::string dbf = os::resolve_case(with_extension(host_path, "dbf"));
  if (dbase && os::file_exists(dbf) && dbase(dbf, out.structure)) {
    out.source = StructureSource::dbase;
    out.file = dbf;
    return out;
  }
  const std::string name = base_name(host_path);
  for (const std::string& dir : search_dirs) {
    for (const os::DirEntry& e : os::list_directory(dir, "*.xdf")) {
      std::string bytes;
      const std::string file = dir + "/" + e.name;
      // The file is chosen by the name stored inside it; its own file name does not matter beyond
      // the "*.xdf" pattern.
      if (e.directory || !os::read_file(file, bytes) || !xdf_matches(bytes, name)) continue;
      auto s = from_stored(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      if (!s) continue;
      // An error raised here ends the search, unlike a file that from_stored turns down, which is
      // skipped.
      adapt_to_run_code_page(*s, file);
      out.structure = std::move(*s);
      out.source = StructureSource::xdf;
      out.file = file;
      return out;
    }
  }
  raise_error(refused ? kErrStructureMismatch : kErrFileUnreadable, host_path);
}

}  // namespace telun::data

namespace telun::data {

bool save_xdf(const std::string& host_path, const Structure& s, const std::string& name) {
  std::vector<std::uint8_t> bytes = to_stored(s, true);
  if (bytes.size() < kStoredHeaderBytes) return false;
  // Overwrites the name field with 8 blank-padded characters: "customers" is stored as "customer",
  // the part xdf_matches compares.
  for (std::size_t i = 0; i < 8; ++i) bytes[18 + i] = i < name.size() ? std::uint8_t(name[i]) : ' ';
  return os::write_file(host_path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace telun::data
