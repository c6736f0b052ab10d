// kernels_bench.cpp — the everyday statement shapes of TELUN programs, each run by wintelun
// as a whole process (headless, from source) beside the same work in C++ (in this process),
// Lua 5.4 and Python 3 (whole processes) in the same run. After the runs a table gives
// each kernel's times and its ratios to Lua and Python; the fastest of five runs counts.
//
// bench/run.sh kernels_bench; a kernel alone: kernels_bench --benchmark_filter=call
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/text.h"

namespace fs = std::filesystem;

namespace {

// Runs small workloads in four runners, C++ in this process and three scripts as child processes,
// and tabulates the fastest times. Each Kernel holds the same job four times over; its C++
// function also supplies the result that the others must reproduce. main() registers a benchmark
// for each kernel and runner, and run_runner() times it, through run_process() for scripts. Only
// runs with the right result reach note(), whose times print_table() reads after all benchmarks
// end. To add a kernel, all four versions must end in the same whole number.
struct Kernel {
  const char* name;
  const char* shape;       // what the TELUN kernel does, for the table
  std::string telun;       // main.cmd: writes the result to out.txt
  std::string lua;         // prints the result
  std::string python;      // prints the result
  // Called once untimed by expected() for the reference result, and again for each timed C++ run.
  std::function<long long()> cpp;
};

// TELUN text in the internal character set (the program files' own).
std::string internal(const std::u32string& text) {
  std::string out;
  // Each character becomes one byte: ASCII stays as it is, the rest goes through the conversion
  // table.
  for (const char32_t c : text) out += c < 128 ? static_cast<char>(c) : static_cast<char>(telun::os::unicode_to_internal(c));
  return out;
}

// Builds a whole program around a counting loop. i is raised before loop_body, so the body sees 1
// to passes. setup and loop_body must end in a newline, as the next statement is joined straight
// on; tail holds subroutines and stands after .exit, so it runs only when called.
std::string telun_program(const std::string& setup, const std::string& loop_body, long long passes,
                          const std::string& result, const std::string& tail = "") {
  return setup + ".setn i = 0\n.do(i < " + std::to_string(passes) + ")\n.setn i = i + 1\n" + loop_body +
         ".end_do\n.open 1 out.txt\n.write 1 " + result + "\n.close 1\n.exit\n" + tail;
}

// Weekday (1 Monday .. 7 Sunday) of a day number of twelve 31-day months from 1830.
long long weekday_cpp(long long d) {
  // Day 72000 is 193 * 372 + 204, hence year 2023, month 204 / 31 + 1 = 7 and day 204 % 31 + 1 =
  // 19.
  long long y = 1830 + d / 372, m = d % 372 / 31 + 1, day = d % 31 + 1;
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year.
  y -= m <= 2;
  // Calendar rules repeat every 400 years, so the year is split into such a cycle and a year
  // within it; mp counts months from March as 0.
  const long long era = y / 400, yoe = y - era * 400, mp = (m + 9) % 12;
  // (153 * mp + 2) / 5 gives the days before month mp: 31 for April (mp 1), 122 for July (mp 4). A
  // day past the month's end runs on, so 31 June counts as 1 July.
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + (153 * mp + 2) / 5 + day - 1;
  const long long days = era * 146097 + doe - 719468;  // from 1970-01-01, a Thursday
  // Day 0 is a Thursday: (0 + 7 + 3) % 7 + 1 = 4. The added 7 keeps the sum positive, as % in C++
  // can give a negative remainder. Day 72000 is 19557 days from 1970, remainder 6, result 3, a
  // Wednesday.
  return (days % 7 + 7 + 3) % 7 + 1;
}

// The C++ steps in Lua. Its // and % round down, so the result stays in 1 to 7 without the extra +
// 7.
const char* const kLuaWeekday =
    "local function weekday(d)\n"
    "  local y, m, day = 1830 + d // 372, d % 372 // 31 + 1, d % 31 + 1\n"
    "  if m <= 2 then y = y - 1 end\n"
    "  local era = y // 400\n"
    "  local yoe = y - era * 400\n"
    "  local mp = (m + 9) % 12\n"
    "  local doe = yoe * 365 + yoe // 4 - yoe // 100 + (153 * mp + 2) // 5 + day - 1\n"
    "  return (era * 146097 + doe - 719468 + 3) % 7 + 1\n"
    "end\n";

// Python's // and % also round down, so this matches the Lua text step by step. A change to the
// formula has to be made in all three versions.
const char* const kPythonWeekday =
    "def weekday(d):\n"
    "    y, m, day = 1830 + d // 372, d % 372 // 31 + 1, d % 31 + 1\n"
    "    if m <= 2:\n"
    "        y = y - 1\n"
    "    era = y // 400\n"
    "    yoe = y - era * 400\n"
    "    mp = (m + 9) % 12\n"
    "    doe = yoe * 365 + yoe // 4 - yoe // 100 + (153 * mp + 2) // 5 + day - 1\n"
    "    return (era * 146097 + doe - 719468 + 3) % 7 + 1\n";

// Accent and case folding of the words the text kernel compares, as a table (Lua, Python).
const char* const kLuaFold =
    "local base = {['á']='A',['č']='C',['ď']='D',['é']='E',['ě']='E',['í']='I',['ň']='N',['ó']='O',\n"
    "  ['ř']='R',['š']='S',['ť']='T',['ú']='U',['ů']='U',['ý']='Y',['ž']='Z',['Á']='A',['Č']='C',\n"
    "  ['Ž']='Z',['Ř']='R',['Š']='S',['Ú']='U',['Ů']='U',['Ý']='Y',['Í']='I',['É']='E',['Ě']='E'}\n"
    "local function fold(s)\n"
    "  return (s:gsub('[\\xC3\\xC4\\xC5][\\x80-\\xBF]', base):upper():gsub(' +$', ''))\n"
    "end\n";

// maketrans() pairs the two strings character by character and raises an error if their lengths
// differ.
const char* const kPythonFold =
    "base = str.maketrans('áčďéěíňóřšťúůýžÁČŽŘŠÚŮÝÍÉĚ', 'ACDEEINORSTUUYZACZRSUUYIEE')\n"
    "def fold(s):\n"
    "    return s.translate(base).upper().rstrip(' ')\n";

// Entries are filled by position: name, shape, TELUN, Lua, Python, C++. The loop counts are
// repeated as literals in each language and have to change together.
std::vector<Kernel> kernels() {
  std::vector<Kernel> k;
  // Expected result: the sum of the multiples of three up to 10 million, 16 666 668 333 333.
  k.push_back({"loop", "10 M passes: .setn i = i + 1, .inc k, .if(k = 3) .setn s = s + i ; .setn k = 0",
               telun_program(".setn s = 0\n.setn k = 0\n", ".inc k\n.if(k = 3) .setn s = s + i ; .setn k = 0\n",
                             10'000'000, "s"),
               "local i, s, k = 0, 0, 0\nwhile i < 10000000 do\n  i = i + 1\n  k = k + 1\n"
               "  if k == 3 then s = s + i; k = 0 end\nend\nprint(s)\n",
               "i = s = k = 0\nwhile i < 10000000:\n    i = i + 1\n    k = k + 1\n"
               "    if k == 3:\n        s = s + i\n        k = 0\nprint(s)\n",
               [] {
                 long long i = 0, s = 0, k = 0;
                 while (i < 10'000'000) {
                   // Makes the compiler carry out each step; otherwise it could replace the loop
                   // with a formula and leave nothing to time.
                   benchmark::DoNotOptimize(i = i + 1);
                   // Counts to three and starts again, as the scripts do, rather than taking a
                   // remainder.
                   if (++k == 3) s += i, k = 0;
                 }
                 return s;
               }});
  k.push_back({"builtin", "3 M passes: .if(zb(i, 3) = 0) .setn s = s + i",
               telun_program(".setn s = 0\n", ".if(zb(i, 3) = 0) .setn s = s + i\n", 3'000'000, "s"),
               "local i, s = 0, 0\nwhile i < 3000000 do\n  i = i + 1\n  if math.fmod(i, 3) == 0 then s = s + i end\n"
               "end\nprint(s)\n",
               "import math\ni = s = 0\nwhile i < 3000000:\n    i = i + 1\n    if math.fmod(i, 3) == 0:\n"
               "        s = s + i\nprint(s)\n",
               [] {
                 long long s = 0;
                 for (long long i = 1; i <= 3'000'000; ++i) {
                   // i is made opaque in each pass, so the sum cannot be worked out at compile
                   // time.
                   benchmark::DoNotOptimize(i);
                   if (i % 3 == 0) s += i;
                 }
                 return s;
               }});
  // The last text is "rec1000000;2000000". run_process() takes the last number of the output, so
  // the result compared is 2000000.
  k.push_back({"text", "1 M passes: .sets t = \"rec\" + i + \";\" + (i * 2)",
               telun_program("", ".sets t = \"rec\" + i + \";\" + (i * 2)\n", 1'000'000, "t"),
               "local i, t = 0, ''\nwhile i < 1000000 do\n  i = i + 1\n  t = 'rec' .. i .. ';' .. (i * 2)\nend\n"
               "print(t)\n",
               "i = 0\nt = ''\nwhile i < 1000000:\n    i = i + 1\n    t = 'rec' + str(i) + ';' + str(i * 2)\n"
               "print(t)\n",
               [] {
                 std::string t;
                 for (long long i = 1; i <= 1'000'000; ++i) {
                   t = "rec" + std::to_string(i) + ";" + std::to_string(i * 2);
                   // Each text is overwritten by the next; without this, building the earlier ones
                   // could be dropped.
                   benchmark::DoNotOptimize(t.data());
                 }
                 // Takes the part after the semicolon, to match what run_process() reads from the
                 // scripts.
                 return std::stoll(t.substr(t.find(';') + 1));
               }});
  // The sum of 2i + 1 over a million passes is 1 000 002 000 000. The subroutine goes in as tail,
  // behind .exit.
  k.push_back({"call", "1 M passes: .setn s = s + sq(i), .sq: (n) .return(n * 2 + 1)",
               telun_program(".setn s = 0\n", ".setn s = s + sq(i)\n", 1'000'000, "s",
                             ".sq: (n)\n.return(n * 2 + 1)\n.end_call\n"),
               "local function sq(n) return n * 2 + 1 end\nlocal i, s = 0, 0\nwhile i < 1000000 do\n  i = i + 1\n"
               "  s = s + sq(i)\nend\nprint(s)\n",
               "def sq(n):\n    return n * 2 + 1\ni = s = 0\nwhile i < 1000000:\n    i = i + 1\n    s = s + sq(i)\n"
               "print(s)\n",
               [] {
                 long long s = 0;
                 // The compiler may inline this, so the C++ figure need not contain a real call.
                 const auto sq = [](long long n) { return n * 2 + 1; };
                 for (long long i = 1; i <= 1'000'000; ++i) {
                   benchmark::DoNotOptimize(i);
                   s += sq(i);
                 }
                 return s;
               }});
  k.push_back({"expression",
               "1 M passes: .setn x = (i * 3 + 7) / 2 - i * i / (i + 1) + zb(i, 7) * 5, "
               ".if(x > 100 & x < 1000000 | i = 5) .inc s",
               telun_program(".setn s = 0\n",
                             ".setn x = (i * 3 + 7) / 2 - i * i / (i + 1) + zb(i, 7) * 5\n"
                             ".if(x > 100 & x < 1000000 | i = 5) .inc s\n",
                             1'000'000, "s"),
               "local i, s, x = 0, 0, 0\nwhile i < 1000000 do\n  i = i + 1\n"
               "  x = (i * 3 + 7) // 2 - i * i // (i + 1) + math.fmod(i, 7) * 5\n"
               "  if x > 100 and x < 1000000 or i == 5 then s = s + 1 end\nend\nprint(s)\n",
               "import math\ni = s = x = 0\nwhile i < 1000000:\n    i = i + 1\n"
               "    x = (i * 3 + 7) // 2 - i * i // (i + 1) + int(math.fmod(i, 7)) * 5\n"
               "    if x > 100 and x < 1000000 or i == 5:\n        s = s + 1\nprint(s)\n",
               [] {
                 long long s = 0;
                 for (long long i = 1; i <= 1'000'000; ++i) {
                   benchmark::DoNotOptimize(i);
                   // Integer division, as with // in Lua and Python; i * i reaches 10^12 and needs
                   // 64 bits. For i = 5: 22 / 2 - 25 / 6 + 25 = 11 - 4 + 25 = 32.
                   const long long x = (i * 3 + 7) / 2 - i * i / (i + 1) + i % 7 * 5;
                   // The parentheses spell out that "and" binds before "or". Pass 5, where x is
                   // 32, counts only through i == 5.
                   if ((x > 100 && x < 1'000'000) || i == 5) ++s;
                 }
                 return s;
               }});
  // An open table's fields: 20 records appended, then read by field in every pass.
  k.push_back({"field", "1 M passes: .setn s = s + z.cena * z.pocet (an open table's record)",
               telun_program("_openrw z, \"zbozi.rda\"\n.sets z.nazev = \"jablka\"\n.setn z.cena = 2\n"
                             ".setn z.pocet = 3\n_write z, 0\n.setn s = 0\n",
                             ".setn s = s + z.cena * z.pocet\n", 1'000'000, "s"),
               "local z = {nazev = 'jablka', cena = 2, pocet = 3}\nlocal i, s = 0, 0\nwhile i < 1000000 do\n"
               "  i = i + 1\n  s = s + z.cena * z.pocet\nend\nprint(s)\n",
               "class Rec:\n    pass\nz = Rec()\nz.nazev = 'jablka'\nz.cena = 2\nz.pocet = 3\ni = s = 0\n"
               "while i < 1000000:\n    i = i + 1\n    s = s + z.cena * z.pocet\nprint(s)\n",
               [] {
                 struct {
                   long long cena = 2, pocet = 3;
                 } z;
                 long long s = 0;
                 for (long long i = 1; i <= 1'000'000; ++i) {
                   // Makes the fields be loaded again in each pass; as constants, their product 6
                   // could be folded into the final 6 000 000.
                   benchmark::DoNotOptimize(z);
                   s += z.cena * z.pocet;
                 }
                 return s;
               }});
  // A record condition over a table of 1000 records, read through 1000 times.
  k.push_back({"records", "1 M records tested: _find z (pocet > 500 | cena < 10) over 1000 records, 1000 times",
               ".setn i = 0\n_openrw z, \"zbozi.rda\"\n.do(i < 1000)\n.setn i = i + 1\n.sets z.nazev = \"r\" + i\n"
               ".setn z.cena = zb(i, 97)\n.setn z.pocet = i\n_write z, 0\n.end_do\n"
               ".setn s = 0\n.setn p = 0\n.do(p < 1000)\n.inc p\n_rewind z\n.do(1 = 1)\n_find z (pocet > 500 | cena < 10)\n"
               ".if($nul = \"n\") .break\n.inc s\n.end_do\n.end_do\n.open 1 out.txt\n.write 1 s\n.close 1\n.exit\n",
               "local recs = {}\nfor i = 1, 1000 do recs[i] = {nazev = 'r' .. i, cena = i % 97, pocet = i} end\n"
               "local s = 0\nfor p = 1, 1000 do\n  for _, r in ipairs(recs) do\n"
               "    if r.pocet > 500 or r.cena < 10 then s = s + 1 end\n  end\nend\nprint(s)\n",
               "recs = [{'nazev': 'r' + str(i), 'cena': i % 97, 'pocet': i} for i in range(1, 1001)]\ns = 0\n"
               "for p in range(1000):\n    for r in recs:\n        if r['pocet'] > 500 or r['cena'] < 10:\n"
               "            s = s + 1\nprint(s)\n",
               [] {
                 struct Rec {
                   long long cena, pocet;
                 };
                 std::vector<Rec> recs;
                 // Record i holds pocet i and cena i % 97, the values the Lua and Python lists
                 // hold.
                 for (long long i = 1; i <= 1000; ++i) recs.push_back({i % 97, i});
                 long long s = 0;
                 for (int p = 0; p < 1000; ++p) {
                   // Once per pass over the table, so that 1000 equal scans are not merged into
                   // one.
                   benchmark::DoNotOptimize(recs.data());
                   // Each scan finds 559 records: 500 with pocet above 500, and 59 of the rest
                   // with cena below 10 (1 to 9, then ten from each of 97, 194, 291, 388 and 485).
                   // A thousand scans give 559 000.
                   for (const Rec& r : recs) s += r.pocet > 500 || r.cena < 10;
                 }
                 return s;
               }});
  // The day numbers cycle through 72000 to 74999, so the conversion meets many months and years
  // instead of one repeated date.
  k.push_back({"date", "1 M passes: .setn s = s + cd(72000 + zb(i, 3000))",
               telun_program(".setn s = 0\n", ".setn s = s + cd(72000 + zb(i, 3000))\n", 1'000'000, "s"),
               std::string(kLuaWeekday) +
                   "local i, s = 0, 0\nwhile i < 1000000 do\n  i = i + 1\n  s = s + weekday(72000 + i % 3000)\nend\n"
                   "print(s)\n",
               std::string(kPythonWeekday) +
                   "i = s = 0\nwhile i < 1000000:\n    i = i + 1\n    s = s + weekday(72000 + i % 3000)\nprint(s)\n",
               [] {
                 long long s = 0;
                 for (long long i = 1; i <= 1'000'000; ++i) {
                   benchmark::DoNotOptimize(i);
                   s += weekday_cpp(72000 + i % 3000);
                 }
                 return s;
               }});
  // Even passes compare text a, which folds to the pattern, and odd ones b, which does not, so s
  // ends at 500 000. Only the setup passes through internal(), as the rest of the program is
  // ASCII.
  k.push_back({"folding", "1 M passes: .if(t ~~ \"PRILIS ZLUTOUCKY KUN\") .inc s, t alternating",
               telun_program(internal(U".setn s = 0\n.sets a = \"Příliš žluťoučký kůň\"\n.sets b = \"Příliš žluťoučký pes\"\n"),
                             ".if(zb(i, 2) = 0) .sets t = a\n.if(zb(i, 2) = 1) .sets t = b\n"
                             ".if(t ~~ \"PRILIS ZLUTOUCKY KUN\") .inc s\n",
                             1'000'000, "s"),
               std::string(kLuaFold) +
                   "local a, b, t = 'Příliš žluťoučký kůň', 'Příliš žluťoučký pes', ''\nlocal i, s = 0, 0\n"
                   "while i < 1000000 do\n  i = i + 1\n  if i % 2 == 0 then t = a end\n  if i % 2 == 1 then t = b end\n"
                   "  if fold(t) == fold('PRILIS ZLUTOUCKY KUN') then s = s + 1 end\nend\nprint(s)\n",
               std::string(kPythonFold) +
                   "a, b, t = 'Příliš žluťoučký kůň', 'Příliš žluťoučký pes', ''\ni = s = 0\nwhile i < 1000000:\n"
                   "    i = i + 1\n    if i % 2 == 0:\n        t = a\n    if i % 2 == 1:\n        t = b\n"
                   "    if fold(t) == fold('PRILIS ZLUTOUCKY KUN'):\n        s = s + 1\nprint(s)\n",
               [] {
                 // Folded through a 256-entry table of the internal set, as the run time does.
                 static const std::string a = internal(U"Příliš žluťoučký kůň"), b = internal(U"Příliš žluťoučký pes");
                 // Static, so the table is built on the first call and later calls only look
                 // values up.
                 static const auto base = [] {
                   std::array<unsigned char, 256> t{};
                   const std::u32string from = U"áčďéěíňóřšťúůýžÁČŽŘŠÚŮÝÍÉĚ";
                   const std::string to = "ACDEEINORSTUUYZACZRSUUYIEE";
                   // Starts with a-z raised to capitals and every other byte mapped to itself; the
                   // accented letters are then overwritten.
                   for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
                   // Position j pairs the strings, for example ď with D at j = 2, so both must
                   // keep the same length and order.
                   for (std::size_t j = 0; j < from.size(); ++j) t[telun::os::unicode_to_internal(from[j])] = to[j];
                   return t;
                 }();
                 const auto fold = [](const std::string& s) {
                   std::string f(s.size(), ' ');
                   // Through unsigned char, because a plain char may be signed and an accented
                   // byte would then give a negative index.
                   for (std::size_t j = 0; j < s.size(); ++j) f[j] = static_cast<char>(base[static_cast<unsigned char>(s[j])]);
                   return f;
                 };
                 long long s = 0;
                 for (long long i = 1; i <= 1'000'000; ++i) {
                   const std::string& t = i % 2 == 0 ? a : b;
                   benchmark::DoNotOptimize(t.data());
                   // Folds the constant in every pass too, as the Lua and Python loops do.
                   if (fold(t) == fold("PRILIS ZLUTOUCKY KUN")) ++s;
                 }
                 return s;
               }});
  return k;
}

// The one lasting copy. The registered benchmarks keep references to its elements, so it must not
// be rebuilt or resized.
const std::vector<Kernel>& all_kernels() {
  static const std::vector<Kernel> k = kernels();
  return k;
}

// Goes into every kernel's folder as zbozi.rdf, although only the field and records programs open
// the table.
const char* const kTable =
    "30 6 ~\n"
    "nazev 2 2 0 20 58 20 32\n"
    "cena 4 12 200 4 32 9 32\n"
    "pocet 4 14 0 4 32 6 32\n"
    "datum 10 16 0 4 32 10 32\n"
    "$\n";

// The kernel's work folder: main.cmd, main.lua, main.py and the table's structure.
fs::path kernel_dir(const Kernel& k) {
  const fs::path d = fs::temp_directory_path() / ("kernels_bench_" + std::to_string(::getpid())) / k.name;
  // The folder's existence marks the scripts as written, so repeated runs reuse them. The process
  // id in the path separates concurrent processes.
  if (!fs::exists(d)) {
    fs::create_directories(d);
    std::ofstream(d / "main.cmd", std::ios::binary) << k.telun;
    std::ofstream(d / "main.lua", std::ios::binary) << k.lua;
    std::ofstream(d / "main.py", std::ios::binary) << k.python;
    std::ofstream(d / "zbozi.rdf", std::ios::binary) << kTable;
  }
  return d;
}

// Results of C++ (the expected value of every other run), fastest times by kernel and runner.
std::map<std::string, long long> g_expected;
// Seconds, with 0 standing for no time yet.
std::map<std::string, std::map<std::string, double>> g_fastest;

void note(const std::string& kernel, const std::string& runner, double seconds) {
  // operator[] creates a missing entry as 0, which the next line takes as "none so far".
  auto& best = g_fastest[kernel][runner];
  if (best == 0 || seconds < best) best = seconds;
}

long long expected(const Kernel& k) {
  auto it = g_expected.find(k.name);
  // Computed on first need and kept, so repetitions and the other runners share one reference
  // value.
  if (it == g_expected.end()) it = g_expected.emplace(k.name, k.cpp()).first;
  return it->second;
}

// Runs command in the kernel's folder; its result is the last number of the output
// (printed, or written to out.txt by wintelun). Returns the wall time; -1: failed.
double run_process(const Kernel& k, const std::string& command, bool out_file, long long& result) {
  const fs::path d = kernel_dir(k);
  // A leftover out.txt would let a program that wrote nothing pass with the previous run's result.
  fs::remove(d / "out.txt");
  // The programs append to this table; records from an earlier run would add to the counts.
  fs::remove(d / "zbozi.rda");
  // The shell changes folder for the child only, so this process stays where it is. The quotes
  // allow spaces in the path.
  const std::string line = "cd '" + d.string() + "' && " + command + " 2>/dev/null";
  const auto start = std::chrono::steady_clock::now();
  FILE* p = ::popen(line.c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // The output has been read to its end by now, so the child cannot be stuck on a full pipe while
  // this waits for it.
  const int status = ::pclose(p);
  // Taken after the exit, so the time includes the shell and process start but not the reading of
  // out.txt below.
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (status != 0) return -1;
  if (out_file) {
    std::ifstream f(d / "out.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    out = s.str();
  }
  // Searching from the end skips the newline and any text after the number; output without a digit
  // counts as failed.
  const std::size_t end = out.find_last_of("0123456789");
  if (end == std::string::npos) return -1;
  // Walks back over digits and points: in "rec1000000;2000000" it stops at the semicolon, so
  // 2000000 is left. A minus sign is not included, so kernels need results of zero or more.
  const std::size_t begin = out.find_last_not_of("0123456789.", end);
  // Read as a double so that a result with decimals is accepted, then rounded. The largest result,
  // about 1.7 * 10^13, is far below 2^53 and stays exact.
  result = std::llround(std::atof(out.c_str() + (begin == std::string::npos ? 0 : begin + 1)));
  return took.count();
}

void run_runner(benchmark::State& state, const Kernel& k, const std::string& runner) {
  // Before the timed loop, so the reference run does not enter any measurement.
  const long long want = expected(k);
  for (auto _ : state) {
    double seconds;
    long long got = 0;
    if (runner == "C++") {
      const auto start = std::chrono::steady_clock::now();
      got = k.cpp();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else if (runner == "TELUN") {
      // TELUN_WINTELUN has to be a string literal set by the build. The true argument selects
      // out.txt, where the program writes its result, instead of standard output.
      seconds = run_process(k, std::string("'") + TELUN_WINTELUN + "' --headless --drive C=. main", true, got);
    } else if (runner == "Lua 5.4") {
      seconds = run_process(k, "lua5.4 main.lua", false, got);
    } else {
      seconds = run_process(k, "python3 main.py", false, got);
    }
    if (seconds < 0) {
      state.SkipWithError(("cannot run " + runner).c_str());
      return;
    }
    // Checked before the time is recorded, so a fast but wrong run cannot become the best one.
    if (got != want) {
      state.SkipWithError((runner + " gave " + std::to_string(got) + ", not " + std::to_string(want)).c_str());
      return;
    }
    state.SetIterationTime(seconds);
    note(k.name, runner, seconds);
  }
}

// These names choose the branch in run_runner() and are the keys print_table() looks up, so a
// renamed one must change there too; anything unknown to run_runner() runs as Python.
const char* const kRunners[] = {"C++", "TELUN", "Lua 5.4", "Python 3"};

void print_table() {
  std::printf("\n%-11s %9s %9s %9s %9s %9s %9s %9s\n", "kernel", "C++ ms", "TELUN ms", "Lua ms", "Python ms",
              "TELUN/C++", "TELUN/Lua", "Py/TELUN");
  for (const Kernel& k : all_kernels()) {
    auto& t = g_fastest[k.name];
    // A kernel left out by the filter, or whose TELUN run failed, has no row.
    if (!t.count("TELUN")) continue;
    // Other runners without a time show as 0.0, tested with count() so that no empty entry is
    // created.
    const auto ms = [&](const char* r) { return t.count(r) ? t[r] * 1000 : 0.0; };
    // Gives 0 instead of dividing by a missing time.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    // The last ratio is the other way up: with TELUN at 200 ms, Lua at 100 and Python at 400, both
    // columns show 2.00, meaning slower than Lua and faster than Python.
    std::printf("%-11s %9.1f %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f\n", k.name, ms("C++"), ms("TELUN"), ms("Lua 5.4"),
                ms("Python 3"), ratio(ms("TELUN"), ms("C++")), ratio(ms("TELUN"), ms("Lua 5.4")),
                ratio(ms("Python 3"), ms("TELUN")));
  }
  std::printf("\n");
  // Describes all kernels, including those without a row above.
  for (const Kernel& k : all_kernels()) std::printf("  %-11s %s\n", k.name, k.shape);
}

}  // namespace

int main(int argc, char** argv) {
  // The machine is shared: five runs of each (unless told otherwise), the fastest counts.
  for (const Kernel& k : all_kernels())
    for (const char* runner : kRunners)
      benchmark::RegisterBenchmark((std::string(k.name) + "/" + runner).c_str(),
                                   [&k, runner](benchmark::State& s) { run_runner(s, k, runner); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->ReportAggregatesOnly(true)
          ->UseManualTime();
  // A copy, because an argument may have to be added and argv itself has no room for it.
  std::vector<char*> args(argv, argv + argc);
  // Must live as long as args, which holds a pointer into this string.
  std::string five = "--benchmark_repetitions=5";
  // Any argument containing "repetitions" leaves the choice to the caller.
  if (std::none_of(args.begin(), args.end(), [](const char* a) { return std::string(a).find("repetitions") != std::string::npos; }))
    args.push_back(five.data());
  // Initialize() is to see the extended list, so both variables are pointed at it first.
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Last, when every runner's fastest time is known.
  print_table();
  return 0;
}
