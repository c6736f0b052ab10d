// dbase_memo.h — the memo file of a ".dbf": "DBT" blocks of dBase III (text ended by 0x1A)
// and dBase IV (a block header with the length), and "FPT" blocks of FoxPro (type and
// length, big-endian, in blocks of the size its header gives).
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/files.h"

namespace telun::data {

class DbfMemoFile {
 public:
  // The memo file of a table: its name with the extension "DBT" for memo kinds below 4,
  // else "FPT" (an existing file of either letter case).
  static std::string path_for(const std::string& table_path, int memo_kind);

  // Opens an existing memo file (false when there is none or it cannot be opened).
  bool open(const std::string& path, int memo_kind, bool writable);
  // Creates a new memo file with its 512-byte header; `base_name` goes into dBase IV headers.
  bool create(const std::string& path, int memo_kind, const std::string& base_name);
  bool is_open() const { return file_.is_open(); }
  void close() { file_.close(); }

  // The text at block `block` as stored; false when the block lies past the file or its
  // length does.
  bool read(std::uint32_t block, std::string& text);
  // Writes new text at the next free block and returns that block in `block`; false (error
  // 120) when the file cannot be written.
  bool write(const std::string& text, std::uint32_t& block);

 private:
  std::uint32_t block_size() const { return block_size_; }
  bool read_next_free(std::uint32_t& next);

  os::File file_;
  int kind_ = 0;
  std::uint32_t block_size_ = 512;
};

}  // namespace telun::data
