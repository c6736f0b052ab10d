// Terminal input bytes to key codes.
#include <gtest/gtest.h>

#include "platform/tty/tty_host.h"

using namespace telun::platform;

namespace {

// Feeds raw terminal bytes to the decoder and compares the key codes that come out. The helper
// uses a fresh decoder for each string, so no half-read sequence leaks from one case into the
// next. Key events give their code and other events 100000 plus the code point, which lets one
// list hold both kinds without a clash.
std::vector<std::uint32_t> keys_of(std::string_view bytes, bool flush = false) {
  TtyKeyDecoder d;
  d.feed(bytes);
  if (flush) d.flush_escape();
  std::vector<std::uint32_t> out;
  for (const auto& ev : d.take()) out.push_back(ev.kind == InputKind::key ? ev.key_code : 100000 + ev.code_point);
  return out;
}

}  // namespace

TEST(TtyKeys, Sequences) {
  // The Alt+5 case is written as two literals because a hex escape takes in the hex digits that
  // follow it.
  struct Case {
    const char* bytes;
    std::vector<std::uint32_t> keys;
  } cases[] = {
      {"ab\r", {'a', 'b', 13}},
      {"\r\n", {13}},
      {"\x7f\x08\t", {8, 8, 9}},
      {"\x01\x1a", {1, 26}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {328, 336, 333, 331}},
      {"\x1b[1;5A\x1b[1;5D\x1b[1;3C", {397, 371, 413}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {327, 335, 327, 335}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[5;5~", {338, 339, 329, 337, 388}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~", {315, 318, 319, 324, 390}},
      {"\x1b[1;2P\x1b[15;5~\x1b[24;3~", {340, 354, 396}},
      {"\x1b[Z", {271}},
      {"\x1bx\x1b" "5", {301, 380}},               // Alt+X, Alt+5
      {"\x1b\t\x1b\x7f\x1b\r", {421, 270, 284}},     // Alt+Tab, Alt+Backspace, Alt+Enter
      {"\xc4\x8d\xc5\xa1", {0xC3, 0xD3}},           // č š in the internal set
      {"\xc5\x82", {100000 + 0x142}},               // ł is not: a Unicode character
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << c.bytes;
}

TEST(TtyKeys, LoneEscapeWaitsForTheNextBytes) {
  TtyKeyDecoder d;
  d.feed("\x1b");
  // An escape byte alone may be the start of a sequence, so it is held back until more bytes or a
  // flush decide.
  EXPECT_TRUE(d.take().empty());
  EXPECT_TRUE(d.pending_escape());
  d.flush_escape();
  const auto events = d.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key_code, 27u);
  // The second escape settles the first as a key of its own, 27, and then begins the arrow
  // sequence, 328.
  EXPECT_EQ(keys_of("\x1b\x1b[A"), (std::vector<std::uint32_t>{27, 328}));
  // A sequence cut between two reads completes with the second.
  TtyKeyDecoder split;
  // The decoder has to keep the unfinished bytes between calls; joined, they read as Ctrl with the
  // right arrow.
  split.feed("\x1b[1");
  split.feed(";5C");
  EXPECT_EQ(split.take().at(0).key_code, 372u);
}
