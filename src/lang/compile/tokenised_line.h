// tokenised_line.h — one program line as the interpreter consumes it, and its stored form.
//
// Stored form: a command line is class byte, code byte, (for resolved jumps: 24-bit target
// offset, low byte first), argument text, 0x7F. A text line (data blocks, module parameters,
// menus, tables) is its text and 0x7F; an empty line is 0x7F alone.
#pragma once

#include <cstdint>
#include <string>

namespace telun::lang {

enum class LineKind : std::uint8_t { command, text, empty };

// Marker classes of compiled programs.
inline constexpr std::uint8_t kSubroutineMarker = 27;  // code 16: subroutine header line
inline constexpr std::uint8_t kSubroutineHeaderCode = 16;
inline constexpr std::uint8_t kResolvedCall = 28;
inline constexpr std::uint8_t kResolvedGosub = 29;
inline constexpr std::uint8_t kResolvedGoto = 30;
inline constexpr std::uint8_t kDataBlockMarker = 31;
inline constexpr unsigned char kLineEnd = 0x7F;

inline bool is_resolved_jump(std::uint8_t cls) { return cls >= kResolvedCall && cls <= kResolvedGoto; }

struct TokenisedLine {
  LineKind kind = LineKind::command;
  std::uint8_t cls = 0;
  std::uint8_t code = 0;
  std::uint32_t target = 0;  // resolved jumps: offset of the target in the compiled file
  std::string args;          // argument text (text lines: the whole text)
  bool operator==(const TokenisedLine&) const = default;

  static TokenisedLine command(std::uint8_t cls, std::uint8_t code, std::string args = {}) {
    return {LineKind::command, cls, code, 0, std::move(args)};
  }
  // An empty text line is stored, and read back, as an empty line.
  static TokenisedLine text(std::string text) {
    return {text.empty() ? LineKind::empty : LineKind::text, 0, 0, 0, std::move(text)};
  }
  static TokenisedLine empty() { return {LineKind::empty, 0, 0, 0, {}}; }

  std::size_t stored_size() const {
    if (kind != LineKind::command) return args.size() + 1;
    return 2 + (is_resolved_jump(cls) ? 3 : 0) + args.size() + 1;
  }
  void append_stored(std::string& out) const {
    if (kind == LineKind::command) {
      out += static_cast<char>(cls);
      out += static_cast<char>(code);
      if (is_resolved_jump(cls)) {
        for (int i = 0; i < 3; ++i) out += static_cast<char>((target >> (8 * i)) & 0xFF);
      }
    }
    out += args;
    out += static_cast<char>(kLineEnd);
  }
};

}  // namespace telun::lang
