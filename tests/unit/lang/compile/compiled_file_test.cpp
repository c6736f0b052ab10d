// compiled_file_test.cpp — compiled files that are damaged are refused, never read past their end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "error_of.h"
#include "lang/compile/compiled_codec.h"
#include "shell/run_error.h"
#include "test_support.h"

namespace telun::lang {
namespace {

// The plain (decoded) image of a small program: table size, labels, code.
std::string plain_image(const CompiledCode& code) {
  std::string image = CompiledProgram::encode(code.labels, code.code, CompiledForm::crt, 0);
  // encode returns the crt form already transformed, so the transform is undone in place to get
  // bytes that a test can damage at known positions.
  untransform_crt(image);
  return image;
}

// Takes its argument by value: the caller's plain image stays as it was and can be damaged again
// for another case.
std::string as_crt(std::string plain) {
  transform_crt(plain);
  return plain;
}

using telun::test::error_of;

// Gives the error code of loading and then reading all lines, 0 when neither fails. Reading is
// included so that damage noticed only at a line counts as refused too.
int load_and_read(std::string bytes, CompiledForm form) {
  return error_of([&] {
    const CompiledProgram p = CompiledProgram::from_file_bytes(std::move(bytes), form);
    test::read_lines(p);
  });
}

TEST(CompiledFile, ScramblersAreReversibleAndKeyed) {
  std::string data;
  // 7 is odd, so any 256 steps in a row run through all byte values; 600 steps cover each of them
  // at least twice.
  for (int i = 0; i < 600; ++i) data += static_cast<char>(i * 7);
  std::string a = data, b = data;
  scramble_cmp(a, 1);
  scramble_cmp(b, 2);
  EXPECT_NE(a, data);
  EXPECT_NE(a, b);
  // Scrambling twice with the same key gives the data back, so cmp needs no separate inverse,
  // while crt has a pair of functions.
  scramble_cmp(a, 1);
  EXPECT_EQ(a, data);
  std::string c = data;
  transform_crt(c);
  EXPECT_NE(c, data);
  untransform_crt(c);
  EXPECT_EQ(c, data);
}

TEST(CompiledFile, DamagedFilesAreRefused) {
  const auto compiled = test::compile_text(".a: .beep\n.goto a\n.b:\n.sets x = \"text\"\n");
  const std::string good_plain = plain_image(compiled.code);
  const std::string good_cmp = CompiledProgram::encode(compiled.code.labels, compiled.code.code, CompiledForm::cmp, 77);
  // The undamaged files must load first, otherwise the refusals below would prove nothing.
  ASSERT_EQ(load_and_read(as_crt(good_plain), CompiledForm::crt), 0);
  ASSERT_EQ(load_and_read(good_cmp, CompiledForm::cmp), 0);

  // Changes one byte of a copy of the plain image and transforms it afterwards, so that the loader
  // meets exactly this value once it has decoded the file.
  auto patched = [&](std::size_t at, unsigned char value) {
    std::string p = good_plain;
    p[at] = static_cast<char>(value);
    return as_crt(p);
  };
  const std::size_t n = compiled.code.labels.stored_size();
  // 4 bytes of table size, 1 of name length, 1 for the name and 4 for flags, reserved and line put
  // the offset of label a at byte 10. The cases patch byte 10, its lowest, and byte 12, where 0x40
  // adds 0x400000.
  const std::size_t first_offset = 4 + 1 + 1 + 4;  // length, "a", flags, reserved, line: then offset
  struct Case {
    const char* name;
    std::string bytes;
    CompiledForm form;
  };
  // The three-byte case passes its length because a zero byte would otherwise end the string at
  // once. The cut inside the code keeps the size field, the n bytes of labels and 5 bytes of code.
  const Case cases[] = {
      {"empty", "", CompiledForm::crt},
      {"shorter than its size field", as_crt("\x01\x00"), CompiledForm::crt},
      {"cmp without trailer", good_cmp.substr(0, good_cmp.size() - 3), CompiledForm::cmp},
      {"cmp with a wrong trailer mark", good_cmp.substr(0, good_cmp.size() - 1) + "\x05", CompiledForm::cmp},
      {"cmp of three bytes", std::string("\x00\x00\x02", 3), CompiledForm::cmp},
      {"table size past the end", patched(0, 0xF0), CompiledForm::crt},
      {"table size in the middle of an entry", patched(0, static_cast<unsigned char>(n - 3)), CompiledForm::crt},
      {"label offset past the end", patched(first_offset + 2, 0x40), CompiledForm::crt},
      {"label offset inside the table", patched(first_offset, 1), CompiledForm::crt},
      {"last line without its end", as_crt(good_plain.substr(0, good_plain.size() - 1)), CompiledForm::crt},
      {"cut inside the code", as_crt(good_plain.substr(0, 4 + n + 5)), CompiledForm::crt},
      {"crt read as cmp", as_crt(good_plain), CompiledForm::cmp},
  };
  for (const auto& c : cases) EXPECT_EQ(load_and_read(c.bytes, c.form), kErrBadCompiled) << c.name;
}

TEST(CompiledFile, JumpTargetPastTheEndIsRefused) {
  const auto compiled = test::compile_text(".a:\n.goto a\n");
  std::string plain = plain_image(compiled.code);
  // A stored jump is class, code and three target bytes, lowest first, so the byte 4 after the
  // class is the highest. Setting it to 0x10 moves the target by 0x100000, far past this small
  // program.
  const std::size_t jump = plain.find(static_cast<char>(kResolvedGoto));
  ASSERT_NE(jump, std::string::npos);
  plain[jump + 4] = '\x10';  // high byte of the 24-bit target
  EXPECT_EQ(load_and_read(as_crt(plain), CompiledForm::crt), kErrBadCompiled);
}

TEST(CompiledFile, RandomDamageIsRefusedOrReadWithinBounds) {
  const auto compiled = test::compile_text(
      ".a: .beep\n.goto a\n.s: (x)\n.enable data\nrow\n.disable data\n%zuz\np\n%\n.end_call\n.call s(1)\n");
  const std::string good = plain_image(compiled.code);
  // The fixed seed makes each run damage the same bytes, so the round number printed on failure is
  // enough to repeat it.
  std::uint32_t seed = 12345;
  // The low bits of such a generator repeat after short periods, so they are shifted out before
  // the value is used.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = good;
    for (int k = 0, n = 1 + next() % 3; k < n; ++k) damaged[next() % damaged.size()] = static_cast<char>(next());
    // The cut comes after the byte changes, which need a non-empty string for their modulo. It
    // always shortens the image and may leave nothing of it.
    if (round % 7 == 0) damaged.resize(next() % damaged.size());
    const int error = error_of([&] {
      const CompiledProgram p = CompiledProgram::from_file_bytes(as_crt(damaged), CompiledForm::crt);
      CompiledCursor cursor(p);
      TokenisedLine line;
      std::vector<std::uint32_t> targets;
      while (cursor.next(line))
        if (is_resolved_jump(line.cls)) targets.push_back(line.target);
      for (const auto& e : p.labels().entries) targets.push_back(e.offset);
      // Targets are collected before the first seek, since seeking moves the same cursor that the
      // first pass reads with.
      for (std::uint32_t t : targets) {  // every jump target and label reads safely
        cursor.seek(t);
        while (cursor.next(line)) {
        }
      }
    });
    // A changed byte can still leave a valid program, for instance another letter in a text, so
    // success is accepted as well; any other error code fails.
    EXPECT_TRUE(error == 0 || error == kErrBadCompiled) << round;
  }
}

}  // namespace
}  // namespace telun::lang
