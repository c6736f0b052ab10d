// dbase_memo.cpp — reading and writing memo blocks.
#include "data/dbase_memo.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "data/structure.h"
#include "platform/os/paths.h"

namespace telun::data {
namespace {

// Stores memo texts in blocks of a file beside the table, in one of three layouts chosen by the
// memo kind. open or create must come first, as they set the kind and block size that read and
// write compute positions with. read turns a block number into a byte position and checks it
// against the file size, as it does a stored length; write puts text at the next free block and
// then moves the next-free number in the header. Block 0 lies in the header, so 0 stands for no
// memo.
constexpr std::size_t kMemoHeaderBytes = 512;
constexpr std::uint32_t kFptBlockBytes = 64;

std::uint32_t get32be(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
void put32be(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

bool fpt(int kind) { return kind >= 4; }

}  // namespace

std::string DbfMemoFile::path_for(const std::string& table_path, int memo_kind) {
  const std::size_t dot = table_path.rfind('.');
  const std::size_t slash = table_path.rfind('/');
  const std::string stem =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? table_path : table_path.substr(0, dot);
  // The first letter of the extension decides the case: "A.DBF" with kind 1 gives "A.DBT".
  const bool upper = dot != std::string::npos && dot + 1 < table_path.size() && std::isupper(static_cast<unsigned char>(table_path[dot + 1]));
  const std::string ext = fpt(memo_kind) ? (upper ? ".FPT" : ".fpt") : (upper ? ".DBT" : ".dbt");
  return os::resolve_case(stem + ext);
}

bool DbfMemoFile::open(const std::string& path, int memo_kind, bool writable) {
  kind_ = memo_kind;
  // A file that refuses writing is opened for reading, so its memos stay readable.
  if (!file_.open(path, writable ? os::OpenMode::read_write : os::OpenMode::read) &&
      !(writable && file_.open(path, os::OpenMode::read)))
    return false;
  block_size_ = 512;
  if (fpt(kind_)) {
    std::uint8_t head[8];
    if (file_.read_at(0, head, 8) != 8) return false;
    block_size_ = std::uint32_t(head[6]) << 8 | head[7];
    if (block_size_ == 0) block_size_ = kFptBlockBytes;
  }
  return true;
}

bool DbfMemoFile::create(const std::string& path, int memo_kind, const std::string& base_name) {
  kind_ = memo_kind;
  if (!file_.open(path, os::OpenMode::create)) return false;
  std::vector<std::uint8_t> head(kMemoHeaderBytes, 0);
  if (fpt(kind_)) {
    block_size_ = kFptBlockBytes;
    // Blocks count from the start of the file: the 512-byte header fills blocks 0 to 7, so the
    // first memo goes to 8.
    put32be(head.data(), std::uint32_t(kMemoHeaderBytes / kFptBlockBytes));
    head[6] = 0;
    head[7] = std::uint8_t(kFptBlockBytes);
  } else {
    block_size_ = 512;
    put32(head.data(), 1);
    if (kind_ >= 2) {
      std::copy_n(base_name.begin(), std::min<std::size_t>(base_name.size(), 8), head.begin() + 8);
      const std::uint8_t tail[4] = {0x02, 0x01, 0x00, 0x02};
      std::copy_n(tail, 4, head.begin() + 18);
    }
  }
  return file_.write_at(0, head.data(), head.size());
}

bool DbfMemoFile::read_next_free(std::uint32_t& next) {
  std::uint8_t raw[4];
  if (file_.read_at(0, raw, 4) != 4) return false;
  next = fpt(kind_) ? get32be(raw) : get32(raw);
  return true;
}

bool DbfMemoFile::read(std::uint32_t block, std::string& text) {
  text.clear();
  const std::int64_t size = file_.size();
  const std::int64_t at = std::int64_t(block) * block_size_;
  if (block == 0 || size < 0 || at >= size) return false;
  if (fpt(kind_) || kind_ >= 2) {
    std::uint8_t head[8];
    if (file_.read_at(at, head, 8) != 8) return false;
    std::int64_t length = 0;
    if (fpt(kind_)) {
      length = get32be(head + 4);
    } else {
      if (head[0] != 0xFF || head[1] != 0xFF) return false;
      // The dBase IV length counts its own 8-byte header: 108 stands for 100 bytes of text.
      length = std::int64_t(get32(head + 4)) - 8;
    }
    // Checked before the resize, so a damaged length cannot ask for more memory than the size of
    // the file.
    if (length < 0 || at + 8 + length > size) return false;
    text.resize(std::size_t(length));
    return file_.read_at(at + 8, text.data(), text.size()) == long(text.size());
  }
  // dBase III: up to the first 0x1A.
  std::vector<char> chunk(block_size_);
  for (std::int64_t pos = at; pos < size; pos += block_size_) {
    const long n = file_.read_at(pos, chunk.data(), chunk.size());
    if (n <= 0) return false;
    const auto end = std::find(chunk.begin(), chunk.begin() + n, '\x1A');
    text.append(chunk.begin(), end);
    if (end != chunk.begin() + n) return true;
  }
  // Text that runs to the end of the file without the end mark is still returned.
  return true;
}

bool DbfMemoFile::write(const std::string& text, std::uint32_t& block) {
  std::uint32_t next = 0;
  if (!read_next_free(next)) return false;
  const std::int64_t size = file_.size();
  if (size < 0) return false;
  // The file's size in blocks, rounded up, overrules a next-free number that is behind, so
  // existing blocks are not overwritten.
  next = std::max<std::uint32_t>(next, std::uint32_t((size + block_size_ - 1) / block_size_));
  std::vector<std::uint8_t> out;
  out.reserve(8 + text.size() + block_size_);  // one allocation for the header, text and padding
  if (fpt(kind_)) {
    out.resize(8);
    put32be(out.data(), 1);  // text
    put32be(out.data() + 4, std::uint32_t(text.size()));
  } else if (kind_ >= 2) {
    out = {0xFF, 0xFF, 0x08, 0x00, 0, 0, 0, 0};
    put32(out.data() + 4, std::uint32_t(text.size() + 8));
  }
  out.insert(out.end(), text.begin(), text.end());
  if (kind_ == 1) out.push_back(0x1A);
  out.resize((out.size() + block_size_ - 1) / block_size_ * block_size_, 0);
  // With 512-byte blocks, 600 bytes of dBase III text and the end mark make 601, padded to 1024:
  // two blocks, so next 1 gives after 3.
  const std::uint32_t after = next + std::uint32_t(out.size() / block_size_);
  std::uint8_t raw[4];
  if (fpt(kind_)) put32be(raw, after); else put32(raw, after);
  // The text goes before the number: if the text cannot be written, the header does not move on
  // past blocks that were never filled.
  if (!file_.write_at(std::int64_t(next) * block_size_, out.data(), out.size()) || !file_.write_at(0, raw, 4))
    return false;
  block = next;
  return true;
}

}  // namespace telun::data
