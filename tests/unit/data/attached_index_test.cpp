// Attached indexes, in a file of their own and as members of the table's container: kept
// exactly in step with their table through random appends, rewrites, deletions and restores
// (one process and four sharing the table under record locks), untouched by rewrites that
// keep the key, damaged definitions and interrupted updates reported and rebuilt.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "error_of.h"
#include "data/attached_index.h"
#include "data/field_types.h"
#include "data/index_maintenance.h"
#include "data/lock_manager.h"
#include "data/rdf_parser.h"
#include "platform/os/files.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

// A 32-bit key at word 1 and an 8-byte name at words 3..6 that is not part of it.
const char* kRdf = "8 2\nk 4 2 0 4 32 9 32\nname 2 4 0 8 32 8 32\n$\n";
const SortKey kKey = {KeyPart{1, std::uint8_t(kNumber | (kModeNarrow << 5)), 1, 4, 0}};

constexpr int kOperations = 100'000;

std::int32_t key_of(const std::uint8_t* r) {
  std::int32_t v;
  std::memcpy(&v, r + 2, 4);
  return v;
}

std::vector<std::uint8_t> record(std::int32_t key, char name) {
  std::vector<std::uint8_t> r(16, 0);
  std::memcpy(&r[2], &key, 4);
  std::memset(&r[6], name, 8);
  return r;
}

// The live records' numbers sorted by key, then number: what the index must list.
std::vector<std::uint32_t> fresh_sort(TableFile& t) {
  std::vector<std::pair<std::int32_t, std::uint32_t>> live;
  std::vector<std::uint8_t> r(t.record_length());
  t.read_header();  // with what other stations appended
  for (std::uint32_t n = 1; n <= t.count(); ++n)
    if (t.read(n, r.data()) == kRecordLive) live.push_back({key_of(r.data()), n});
  std::sort(live.begin(), live.end());
  std::vector<std::uint32_t> out;
  for (const auto& [k, n] : live) out.push_back(n);
  return out;
}

// Where the index lives: true as member 01 of the container whose member 00 is the table.
class AttachedIndexTest : public TableTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool in_container() const { return GetParam(); }
  std::string table_path() const { return path(in_container() ? "t.x00" : "t.rda"); }
  std::string index_path() const { return path(in_container() ? "t.x01" : "t.i01"); }
  // The index table's bytes, header to last record, wherever it lies.
  std::string index_bytes() const {
    std::string host;
    os::read_file(path(in_container() ? "t.x__" : "t.i01"), host);
    auto ix = TableFile::open(index_path());
    const std::size_t from = std::size_t(ix->base());
    return host.substr(from, std::size_t(ix->data_start()) + std::size_t(ix->count()) * ix->record_length());
  }

  void make_table(int records) {
    auto t = TableFile::create(table_path(), parse_rdf(kRdf));
    for (int i = 0; i < records; ++i) {
      auto r = record(i * 7 % 50, 'a');
      t->append(r.data());
    }
    AttachedIndex::create(*t, index_path(), kKey);
    t->close();
  }

  // The table opened with its index attached; `shared` as other stations use them.
  std::unique_ptr<TableFile> open_indexed(AttachedIndex** index = nullptr, bool shared = false) {
    OpenOptions options;
    options.network = shared;
    auto t = TableFile::open(table_path(), nullptr, options);
    if (in_container()) {
      EXPECT_EQ(attach_container_indexes(*t, shared), 1);
    } else {
      attach_index(*t, AttachedIndex::open(index_path(), shared));
    }
    auto* m = dynamic_cast<IndexMaintainer*>(t->record_observer());
    if (index && m) *index = m->indexes().back().get();
    return t;
  }

  // Random appends, rewrites (of the key or only of the name), deletions and restores,
  // comparing the index with a fresh sort every thousand. Of `stations` sharing the table,
  // this one changes the records numbered `station` + 1 modulo `stations` (as a record
  // lock would keep them apart) and appends anywhere.
  static void random_changes(TableFile& t, AttachedIndex& index, int operations, unsigned seed,
                             std::uint32_t stations = 1, std::uint32_t station = 0) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> r(t.record_length());
    for (int op = 1; op <= operations; ++op) {
      const std::uint32_t count = t.count();
      const std::uint32_t mine = count > station ? (count - station + stations - 1) / stations : 0;
      const std::uint32_t n = mine ? station + 1 + stations * (rng() % mine) : 0;
      lock_record(t, n ? n : -1);
      switch (n ? rng() % 5 : 0) {
        case 0: {
          auto fresh = record(std::int32_t(rng() % 500), 'n');
          t.append(fresh.data());
          break;
        }
        case 1: {  // a new key
          const std::int32_t key = std::int32_t(rng() % 500);
          t.read(n, r.data());
          std::memcpy(&r[2], &key, 4);
          t.write(n, r.data());
          break;
        }
        case 2:  // the name only
          t.read(n, r.data());
          r[6] = std::uint8_t('a' + rng() % 26);
          t.write(n, r.data());
          break;
        case 3:
          t.set_deleted(n, true);
          break;
        default:
          t.set_deleted(n, false);
      }
      unlock_record(t, n ? n : -1);
      if (op % 1000 == 0) {
        index.lock_updates();
        const auto listed = index.record_numbers(), wanted = fresh_sort(t);
        index.unlock_updates();
        ASSERT_EQ(listed, wanted) << "after " << op << " changes";
      }
    }
  }
};

TEST_P(AttachedIndexTest, FollowsRandomChangesOfOneProcess) {
  make_table(100);
  AttachedIndex* index = nullptr;
  auto t = open_indexed(&index);
  EXPECT_EQ(index->record_numbers(), fresh_sort(*t));
  random_changes(*t, *index, kOperations, 1);
}

TEST_P(AttachedIndexTest, FollowsRandomChangesOfFourProcesses) {
  make_table(100);
  std::vector<pid_t> children;
  for (unsigned p = 0; p < 4; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        AttachedIndex* index = nullptr;
        auto t = open_indexed(&index, true);
        random_changes(*t, *index, kOperations / 4, 10 + p, 4, p);
        code = ::testing::Test::HasFailure() ? 2 : 0;
        t->close();
      } catch (const RunError& e) {
        std::fprintf(stderr, "run-time error %d: %s\n", e.number, e.detail.c_str());
        code = 3;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  AttachedIndex* index = nullptr;
  auto t = open_indexed(&index);
  EXPECT_EQ(index->record_numbers(), fresh_sort(*t));
}

TEST_P(AttachedIndexTest, RewriteKeepingTheKeyLeavesTheIndexUntouched) {
  make_table(20);
  auto t = open_indexed();
  const std::string before = index_bytes();
  std::vector<std::uint8_t> r(t->record_length());
  t->read(5, r.data());
  r[6] = 'z';
  t->write(5, r.data());
  EXPECT_EQ(before, index_bytes());
}

TEST_P(AttachedIndexTest, FindsTheFirstRecordOfAKey) {
  make_table(200);
  AttachedIndex* index = nullptr;
  auto t = open_indexed(&index);
  auto fresh = record(-5, 'x');
  const std::uint32_t added = t->append(fresh.data());
  std::uint32_t reads = 0;
  EXPECT_EQ(index->find(fresh.data(), fresh.size(), &reads), added);
  EXPECT_LE(reads, 12u);
  auto seven = record(7, 'x');
  EXPECT_EQ(index->find(seven.data(), seven.size()), 2u);  // records 2, 52, 102, ... have key 7
  auto none = record(1000, 'x');
  EXPECT_EQ(index->find(none.data(), none.size()), 0u);
}

TEST_P(AttachedIndexTest, DamagedDefinitionIsReportedAndNotMaintained) {
  make_table(10);
  {
    auto ix = TableFile::open(index_path());
    auto ext = ix->extension_table();
    ASSERT_TRUE(ext);
    ext->value = 0;  // key length 0
    const auto bytes = encode_extension_table(*ext);
    ASSERT_TRUE(ix->write_trailer(bytes.data(), bytes.size()));
    ix->close();
  }
  std::vector<std::string> warnings;
  settings().warning = [&](const std::string& w) { warnings.push_back(w); };
  AttachedIndex* index = nullptr;
  auto t = open_indexed(&index);
  auto r = record(3, 'q');
  t->append(r.data());
  EXPECT_EQ(warnings, std::vector<std::string>{"Index je poskozen!!"});
  EXPECT_FALSE(index->consistent());
  EXPECT_EQ(telun::test::error_of([&] { index->record_numbers(); }), 255);
}

TEST_P(AttachedIndexTest, HeaderlessTablesTakeNoIndex) {
  auto t = TableFile::create(path("h.dat"), parse_rdf("8 # 2\nk 4 2 0 4 32 9 32\n$\n"));
  std::vector<std::string> warnings;
  settings().warning = [&](const std::string& w) { warnings.push_back(w); };
  EXPECT_EQ(AttachedIndex::create(*t, path("h.i01"), kKey), nullptr);
  EXPECT_EQ(warnings, std::vector<std::string>{"Index jen k newrda"});
}

// A process killed in the middle of its changes leaves a table and index that open, the
// index either in step or reported unfinished, and then rebuilt in step.
TEST_P(AttachedIndexTest, KilledUpdateLeavesTheIndexWholeOrReportedDamaged) {
  make_table(50);
  std::mt19937 rng(3);
  int damaged = 0;
  for (int round = 0; round < 20; ++round) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      AttachedIndex* index = nullptr;
      auto t = open_indexed(&index, true);
      random_changes(*t, *index, 1'000'000, 100 + round);
      ::_exit(0);
    }
    ::usleep(20'000 + rng() % 80'000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    AttachedIndex* index = nullptr;
    auto t = open_indexed(&index);
    const IndexReport report = check_attached_index(*t, *index);
    if (report.state == IndexState::whole) {
      EXPECT_EQ(index->record_numbers(), fresh_sort(*t)) << "round " << round;
    } else {
      EXPECT_EQ(report.state, IndexState::unfinished) << "round " << round;  // never silently wrong
      ++damaged;
      rebuild_attached_index(*t, *index);
      EXPECT_EQ(check_attached_index(*t, *index).state, IndexState::whole) << "round " << round;
      EXPECT_EQ(index->record_numbers(), fresh_sort(*t)) << "round " << round;
    }
    t->close();
  }
  RecordProperty("damaged", damaged);
}

INSTANTIATE_TEST_SUITE_P(Places, AttachedIndexTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ContainerMember" : "OwnFile"; });

// The table grows into the space of its index members: they move to the end of the
// container, and another station's objects follow them there.
class ContainerIndexesTest : public TableTest {};

TEST_F(ContainerIndexesTest, MoveAsTheTableGrowsAndAreFoundAgain) {
  const std::string table_path = path("g.x00");
  auto t = TableFile::create(table_path, parse_rdf(kRdf));
  auto r = record(1, 'a');
  t->append(r.data());
  AttachedIndex::create(*t, path("g.x01"), kKey);
  AttachedIndex::create(*t, path("g.x02"), SortKey{KeyPart{3, std::uint8_t(kText), 1, 8, 0}});
  t->close();
  auto a = TableFile::open(table_path);
  auto b = TableFile::open(table_path);
  ASSERT_EQ(attach_container_indexes(*a, true), 2);
  ASSERT_EQ(attach_container_indexes(*b, true), 2);
  for (int i = 0; i < 3000; ++i) {
    auto fresh = record(i * 13 % 97, char('a' + i % 26));
    (i % 2 ? a : b)->append(fresh.data());
  }
  for (const IndexReport& report : check_container_indexes(*a)) {
    EXPECT_EQ(report.state, IndexState::whole) << report.path;
    EXPECT_EQ(report.entries, 3001u) << report.path;
  }
}

// Keys of memory-image items count their words from the item header on; items deleted by
// the mark in header word 3 are not listed.
class MemoryImageIndexTest : public TableTest {};

TEST_F(MemoryImageIndexTest, ItemsAreKeyedPastTheirHeader) {
  Structure s = parse_rdf("16 2\nk 4 11 0 4 32 9 32\n$\n");
  s.set_word(hw::kFlags, std::uint16_t(s.flags() | sf::kMemoryImage));
  auto t = TableFile::create(path("m.rda"), s);
  for (std::int32_t v : {30, 10, 20}) {
    std::vector<std::uint8_t> r(t->record_length(), 0);
    std::memcpy(&r[20], &v, 4);
    t->append(r.data());
  }
  const SortKey key = {KeyPart{10, std::uint8_t(kNumber | (kModeNarrow << 5)), 1, 4, 0}};
  auto& m = attach_index(*t, AttachedIndex::create(*t, path("m.i01"), key));
  EXPECT_EQ(m.indexes()[0]->record_numbers(), (std::vector<std::uint32_t>{2, 3, 1}));
  t->set_deleted(3, true);
  EXPECT_EQ(m.indexes()[0]->record_numbers(), (std::vector<std::uint32_t>{2, 1}));
}

}  // namespace
}  // namespace telun::data::test
