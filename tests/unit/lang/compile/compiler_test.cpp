// compiler_test.cpp — what the compiler stores: labels, jumps, classes, blocks and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/compile/keywords.h"
#include "lang/compile/program_source.h"
#include "test_support.h"

namespace telun::lang {
namespace {

using test::compile_text;
using test::read_lines;
using test::reload;

// Offsets of the stored lines of a compiled program, in order.
std::vector<std::uint32_t> line_offsets(const CompiledProgram& program) {
  std::vector<std::uint32_t> offsets;
  CompiledCursor cursor(program);
  TokenisedLine line;
  while (true) {
    // The position is taken before next moves past the line. The one taken at the end of the
    // program belongs to no line and is dropped.
    const std::uint32_t at = cursor.position();
    if (!cursor.next(line)) break;
    offsets.push_back(at);
  }
  return offsets;
}

TEST(Compiler, LabelsSubroutinesAndResolvedJumps) {
  const auto c = compile_text(
      ".start:\n"         // 1
      ".beep\n"           // 2
      ".again: .beep\n"   // 3
      ".goto start\n"     // 4
      ".goto nowhere\n"   // 5
      ".call sub(1)\n"    // 6
      ".gosub again\n"    // 7
      ".sub: (a,b)\n"     // 8
      ".inner:\n"         // 9
      ".goto inner\n"     // 10
      ".end_call\n");     // 11
  ASSERT_FALSE(c.code.abandoned);
  EXPECT_EQ(c.code.errors, 0);
  const CompiledProgram p = reload(c.code, CompiledForm::crt);
  const auto off = line_offsets(p);
  // off[i] belongs to source line i + 1. The expectations below index up to off[10], so a
  // different count must stop the test here.
  ASSERT_EQ(off.size(), 11u);  // one stored line per source line
  const std::vector<LabelEntry> want_labels{
      {"start", kLabelAlone, 2, off[1]},
      {"again", 0, 3, off[2]},
      {"sub", kLabelHeader, 8, off[7] + 2},  // the header's parameter list
      {"sub", kLabelBody, 9, off[8]},
      {"inner", kLabelAlone | kLabelLocal, 10, off[9]},
      {"", kLabelEnd, 11, off[10]},
  };
  EXPECT_EQ(p.labels().entries, want_labels);

  const auto lines = read_lines(p);
  auto cmd = [](std::uint8_t cls, std::uint8_t code, std::string args = {}) {
    return TokenisedLine::command(cls, code, std::move(args));
  };
  // The target is a field of its own, so it is set after the line has been built from class, code
  // and remaining text.
  auto jump = [](std::uint8_t cls, std::uint8_t code, std::uint32_t target, std::string rest) {
    TokenisedLine l = TokenisedLine::command(cls, code, std::move(rest));
    l.target = target;
    return l;
  };
  // A resolved jump keeps its code but gets another class, and the label name gives way to the
  // target: .call sub(1) keeps just "(1)". The jump to nowhere stays an ordinary class 6 command
  // with the name as its argument. Lines holding only a label are stored as empty lines, which
  // keeps the offsets in step with the source.
  const std::vector<TokenisedLine> want{
      TokenisedLine::empty(),
      cmd(1, 1, ""),
      cmd(1, 1, ""),
      jump(kResolvedGoto, 15, off[1], ""),
      cmd(6, 15, " nowhere"),  // not found: resolved at run time
      jump(kResolvedCall, 45, off[7] + 2, "(1)"),
      jump(kResolvedGosub, 14, off[2], ""),
      cmd(kSubroutineMarker, kSubroutineHeaderCode, "(a,b)"),
      TokenisedLine::empty(),
      jump(kResolvedGoto, 15, off[9], ""),
      cmd(6, 47, ""),
  };
  EXPECT_EQ(lines, want);
}

TEST(Compiler, LocalLabelsStayInsideTheirSubroutine) {
  const auto c = compile_text(
      ".goto loc\n"
      ".a: (x)\n"
      ".loc:\n"
      ".end_call\n"
      ".b: (y)\n"
      ".goto loc\n"
      ".loc:\n"       // same name, other subroutine: no clash
      ".end_call\n");
  EXPECT_EQ(c.code.errors, 0);
  const CompiledProgram p = reload(c.code, CompiledForm::crt);
  const auto lines = read_lines(p);
  const auto off = line_offsets(p);
  // Both loc labels lie inside subroutines, so a jump from outside finds neither and keeps the
  // name.
  EXPECT_EQ(lines[0], TokenisedLine::command(6, 15, " loc"));  // globally unknown
  EXPECT_EQ(lines[5].cls, kResolvedGoto);
  // The .loc of .b stands alone on the seventh line, so its target is the eighth, off[7]. A mix-up
  // with the one in .a would give off[3].
  EXPECT_EQ(lines[5].target, off[7]);  // its own .loc, not the one of .a
}

TEST(Compiler, LineClassesAndArguments) {
  struct Case {
    const char* source;
    TokenisedLine stored;
  };
  auto cmd = [](std::uint8_t cls, std::uint8_t code, std::string args = {}) {
    return TokenisedLine::command(cls, code, std::move(args));
  };
  // Drive lines carry the letter's index from 0 as their code, so c: has 2, and the colon stays as
  // argument. In the .sets case the source reads \<* and the backslash keeps a comment from
  // opening; it remains in the stored argument.
  const Case cases[] = {
      {"!.test x", cmd(6, 43, " x")},
      {"!.break", cmd(1, 2, "")},
      {"c:", cmd(0, 2, ":")},
      {"%", cmd(0, kPercentLine, "")},
      {"prog a b   ", cmd(0, 0, "prog a b")},
      {".beep   ", cmd(1, 1, "")},                   // trailing blanks go
      {".xy 1,1,'a'   ", cmd(1, 36, " 1,1,'a'   ")},  // except where they are data
      {".gosub x  ", cmd(6, 14, " x  ")},
      {"; text  ", cmd(9, 4, " text  ")},
      {"#wchar 1,1,a  ", cmd(14, 4, " 1,1,a  ")},
      {".; a comment", TokenisedLine::empty()},
      {"   ", TokenisedLine::empty()},
      {".beep <* note *> ", cmd(1, 1, "")},
      {".sets a = \"\\<* kept\"", cmd(6, 31, " a = \"\\<* kept\"")},
      {".unknown 1", cmd(0, 0, ".unknown 1")},
  };
  for (const auto& c : cases) {
    // Every case is a whole program of one line, so exactly one line has to come back, even for a
    // comment or blanks.
    const auto compiled = compile_text(std::string(c.source) + "\n");
    const auto lines = read_lines(reload(compiled.code, CompiledForm::cmp));
    ASSERT_EQ(lines.size(), 1u) << c.source;
    EXPECT_EQ(lines[0], c.stored) << c.source;
  }
  // An unknown dot command is listed, not counted as an error.
  const auto unknown = compile_text(".unknown 1\n");
  EXPECT_EQ(unknown.code.errors, 0);
  // The whole listing is compared, so a second message for the same line would fail as well.
  EXPECT_EQ(unknown.listing, std::vector<std::string>{"Neznámý příkaz na 1. řádku: .unknown 1"});
}

TEST(Compiler, CommentsSpanLinesAndKeepLineNumbers) {
  const auto c = compile_text(".beep <* one\ntwo\nthree *> .sound\n.a: .goto a\n");
  const CompiledProgram p = reload(c.code, CompiledForm::crt);
  const auto lines = read_lines(p);
  ASSERT_EQ(lines.size(), 3u);  // the line wholly inside the comment is gone
  EXPECT_EQ(lines[0], TokenisedLine::command(1, 1, ""));
  // The rest of the line after *> is compiled as usual, which leaves .sound as the second stored
  // line.
  EXPECT_EQ(lines[1], TokenisedLine::command(1, 24, ""));
  const int a = p.labels().find("a");
  ASSERT_GE(a, 0);
  EXPECT_EQ(p.labels().entries.at(a).line, 4);
}

// The expected list in BlockConstructs follows these lines in order, so a change here needs the
// same change there. Lines such as .beep inside the macro and .if(x) in the module block look like
// commands on purpose: within those blocks they must be kept as plain content.
const char* const kBlocks =
    ".enable data\n"
    "row 1  \n"
    "\n"
    ".disable data\n"
    ".edt\n"
    "x\n"
    ".close 2\n"
    ".btb\n"
    "\tcol\n"
    ".etb\n"
    ".bpl\n"
    "item\n"
    ".epl\n"
    ".macro m\n"
    ".beep\n"
    "##member\n"
    ".end_macro\n"
    "%zuz\n"
    "\tparam one\n"
    ".if(x) something\n"
    "%\n"
    ".pdmenc\n"
    "menu line\n"
    "$\n"
    "_openrw t\n"
    "row a\n"
    ".if(y)\n"
    "row b\n"
    ".beep\n"
    "plain\n";

TEST(Compiler, BlockConstructs) {
  const auto c = compile_text(kBlocks);
  ASSERT_FALSE(c.code.abandoned);
  EXPECT_EQ(c.code.errors, 0);
  EXPECT_TRUE(c.listing.empty());
  auto cmd = [](std::uint8_t cls, std::uint8_t code, std::string args = {}) {
    return TokenisedLine::command(cls, code, std::move(args));
  };
  auto text = TokenisedLine::text;
  // The 30 source lines give 31 stored ones, because .close 2 ends the .edt block and is then
  // stored as a command too, with an end marker put before it. The ends .etb, .epl and $ are kept
  // as text. After _openrw the rows are text and .if(y) is a command; .beep ends the rows, so
  // plain is an ordinary class 0 line and not text.
  const std::vector<TokenisedLine> want{
      cmd(kDataBlockMarker, 9, " data"), text("row 1  "), TokenisedLine::empty(), cmd(kDataBlockMarker, 0),
      cmd(kDataBlockMarker, 62, ""), text("x"), cmd(kDataBlockMarker, 0), cmd(6, 5, " 2"),
      cmd(3, 37, ""), text("\tcol"), text(".etb"),
      cmd(3, 47, ""), text("item"), text(".epl"),
      cmd(8, 19, " m"), cmd(0, 0, ".beep"), cmd(8, 20, "member"), cmd(8, 21, ""),
      cmd(4, 25, ""), text("\tparam one"), text(".if(x) something"), cmd(0, kPercentLine),
      cmd(6, 39, ""), text("menu line"), text("$"),
      cmd(13, 4, " t"), text("row a"), cmd(6, 16, "(y)"), text("row b"), cmd(1, 1, ""), cmd(0, 0, "plain"),
  };
  // Both stored forms must decode to the same lines; the key given for cmp must not show in the
  // result.
  const auto cmp = read_lines(reload(c.code, CompiledForm::cmp, 0xBEEF));
  EXPECT_EQ(cmp, want);
  EXPECT_EQ(read_lines(reload(c.code, CompiledForm::crt)), cmp);

  // Read from the source, the program gives the same lines.
  ProgramSource source;
  source.open_source_buffer("t.cmd", kBlocks);
  std::vector<TokenisedLine> from_source;
  ProgramLine line;
  while (source.next(line)) from_source.push_back(line.line);
  // Running from source and running a compiled file must agree line for line, so the same expected
  // list serves both.
  EXPECT_EQ(from_source, want);
}

TEST(Compiler, ModuleParameterWarning) {
  const auto c = compile_text("%zuz\na\n.beep\n.goto x\n%\n");
  EXPECT_EQ(c.code.errors, 0);
  // The warning names the line of the call and the first suspicious line, and that line follows as
  // an entry of its own. The .goto after it brings no second warning, and the warning is not
  // counted as an error.
  EXPECT_EQ(c.listing, (std::vector<std::string>{"Pozor! Volání %zuz na 1. řádku asi nekončí % pred 3. řádkem", ".beep"}));
  // A module call that closes the block opens the next one.
  const auto chained = compile_text("%zuz\np\n%grd\nq\n%\n");
  // Five source lines give six stored ones: a closing % line is put in before %grd, so that a
  // reader finds each block ended.
  EXPECT_EQ(read_lines(reload(chained.code, CompiledForm::crt)),
            (std::vector<TokenisedLine>{TokenisedLine::command(4, 25), TokenisedLine::text("p"),
                                        TokenisedLine::command(0, kPercentLine), TokenisedLine::command(4, 34),
                                        TokenisedLine::text("q"), TokenisedLine::command(0, kPercentLine)}));
}

TEST(Compiler, MissingBlockEndsAbandonTheFile) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {".beep\n.btb\nrow\n", "Chybí .etb za 2. řádkem"},
      {".bpl\n", "Chybí .epl za 1. řádkem"},
      {"\n.enable data\nx\n", "Chybí .disable data za 2. řádkem"},
      {".macro m\n", "Chybí .end_macro za 1. řádkem"},
      {"%tri\nparams\n", "Chybí koncové % za posledním %tri na 1. řádku"},
      {".pdmenw\nx\n", "Chybí koncový $ za posledním pdmenc/pdmenw na 1. řádku"},
  };
  for (const auto& c : cases) {
    const auto compiled = compile_text(c.source);
    EXPECT_TRUE(compiled.code.abandoned) << c.source;
    // Exactly one message may appear, so the missing end must not set off others.
    EXPECT_EQ(compiled.listing, std::vector<std::string>{c.message}) << c.source;
  }
  // After a warning for the block, the missing % abandons without a further message.
  const auto warned = compile_text("%tri\n.beep\n");
  EXPECT_TRUE(warned.code.abandoned);
  // The two entries are the warning and the line it is about, as in ModuleParameterWarning.
  EXPECT_EQ(warned.listing.size(), 2u);
}

TEST(Compiler, ErrorsAreListedAndTheFileIsStillWritten) {
  test::TempDir dir;
  dir.write("bad.cmd",
            ".a:\n"          // 1
            ".a: .beep\n"    // 2: clashes with a label alone on its line
            ".b: .beep\n"    // 3
            ".b: .sound\n"   // 4: two labels with statements may share a name
            ".end_call\n"    // 5
            ".s: (x)\n"      // 6
            ".t: (y)\n"      // 7
            ".end_call\n"    // 8
            ".beep <* open\n"  // 9
            "never closed\n");
  std::vector<std::string> listing;
  CompileOptions options;
  options.form = CompiledForm::cmp;
  // The callback appends to listing by reference, so the vector has to outlive options and is
  // cleared before each later run.
  options.print = [&](const std::string& s) { listing.push_back(s); };
  const auto r = compile_program(dir.path("bad.cmd"), "bad.cmd", dir.path("bad.cmp"), "bad.cmp", options);
  const std::vector<std::string> want{
      "Kompiluji bad.cmd",
      "Na řádku 2 je nejednoznačné navéští: .a: .beep",
      ".end_call bez začátku subroutiny na      5. řádku",
      "Tělo subroutiny uvnitř subroutiny na 7. řádku",
      "Chyba 9. řádek: Nekončí komentář!",
      "Velikost bad.cmp" + std::string(7 - std::to_string(r.size).size(), ' ') + std::to_string(r.size) + " bajtu",
  };
  EXPECT_EQ(listing, want);
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.errors, 4);
  // This 4 is a status and not the number of errors: the abandoned file below lists a single
  // problem and gives 4 too, while a good one gives 1.
  EXPECT_EQ(r.exstat(), 4);
  EXPECT_TRUE(os::file_exists(dir.path("bad.cmp")));

  listing.clear();
  dir.write("open.cmd", ".btb\nrow\n");
  const auto abandoned = compile_program(dir.path("open.cmd"), "open.cmd", dir.path("open.cmp"), "open.cmp", options);
  EXPECT_EQ(listing, (std::vector<std::string>{"Kompiluji open.cmd", "Chybí .etb za 1. řádkem", "open.cmd nepřeložen!"}));
  EXPECT_FALSE(abandoned.written);
  EXPECT_EQ(abandoned.exstat(), 4);
  // An abandoned compilation must leave no output behind, whereas the file with errors above was
  // still written.
  EXPECT_FALSE(os::file_exists(dir.path("open.cmp")));

  listing.clear();
  // The source begins with the UTF-8 byte order mark, which must be skipped; otherwise .beep would
  // not be recognised at the start of the line.
  dir.write("good.cmd", "\xEF\xBB\xBF.beep\n");
  options.form = CompiledForm::crt;
  const auto good = compile_program(dir.path("good.cmd"), "good.cmd", dir.path("good.crt"), "good.crt", options);
  EXPECT_EQ(good.exstat(), 1);
  EXPECT_EQ(read_lines(CompiledProgram::load(dir.path("good.crt"))),
            std::vector<TokenisedLine>{TokenisedLine::command(1, 1, "")});
}

TEST(Compiler, ConditionalSectionsAreCompiledIn) {
  // The defined names are shared by the whole process, so the test empties them again at its end
  // to keep later tests independent of it.
  defined_names().replace({"full"});
  const auto c = compile_text("#ifdef full\n.beep\n#else\n.sound\n#endif\n");
  // Neither the directives nor the #else part may leave a stored line.
  EXPECT_EQ(read_lines(reload(c.code, CompiledForm::crt)), std::vector<TokenisedLine>{TokenisedLine::command(1, 1, "")});
  defined_names().replace({});
}

TEST(Compiler, JumpOffsetsHoldingTheLineEndByte) {
  // Pad the code so that the target offset of the jump contains a 0x7F byte.
  std::string source = ".goto t\n";
  std::string pad;
  const std::size_t target_low = 0x7F;  // aim the label's low offset byte at 0x7F
  const auto probe = compile_text(source + ".t: .beep\n");
  // Compiling without padding shows where the label lands. The label table has the same size in
  // both programs, so the padding line alone moves the label.
  const std::uint32_t base = probe.code.labels.entries[0].offset;
  // The number of bytes that brings the low byte to 0x7F: for a base ending in 0x20 it is (127 -
  // 32 + 256) % 256 = 95.
  std::size_t need = (target_low - (base & 0xFF) + 256) % 256;
  // The shortest padding line takes 4 bytes, so a smaller need is raised by 256, which leaves the
  // low byte of the offset as wanted.
  if (need < 4) need += 256;
  pad = "x" + std::string(need - 4, 'p') + "\n";  // stored as class, code, text, 0x7F: need bytes
  const auto c = compile_text(source + pad + ".t: .beep\n");
  const CompiledProgram p = reload(c.code, CompiledForm::crt);
  // Without this byte in the offset the checks below would pass without testing anything.
  ASSERT_EQ(p.labels().entries[0].offset & 0xFF, 0x7Fu);
  const auto lines = read_lines(p);
  EXPECT_EQ(lines.front().cls, kResolvedGoto);
  // 0x7F also ends a stored line, so the reader must take the target bytes by their fixed width.
  // If it stopped at the first 0x7F, the target would be cut and the following lines read from the
  // wrong place.
  EXPECT_EQ(lines.front().target, p.labels().entries[0].offset);
  EXPECT_EQ(lines.back(), TokenisedLine::command(1, 1, ""));
}

}  // namespace
}  // namespace telun::lang
