// The hall-of-fame file on real files: starting states, the bells, the byte layout, the round
// trip and the untouched second section.
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <bit>
#include <optional>

#include "hof_test_util.h"
#include "hosts/headless/host_headless.h"
#include "rules/state.h"

namespace {

// The calendar is fixed at this second, so a freshly made table has a predictable created field
// and whole files can be compared byte for byte.
constexpr int32_t now = 1700000000;

// Zero-initialising the record leaves the scores, levels, games and average at 0 and the bytes
// after each name at zero. The Fresh cases depend on that when they compare the encoded record
// with the file.
HallOfFame defaults_record(int32_t created) {
  HallOfFame r{};
  std::strcpy(r.last_name, "Hallorin - Zombrin");
  r.created = created;
  for (HofEntry& e : r.entries) std::strcpy(e.name, "Hallorin - Zombrin");
  return r;
}

// A stored table whose name fields carry bytes after their terminators.
Bytes stored_section() {
  HallOfFame r{};
  std::strcpy(r.last_name, "Ada");
  // "Ada" and its terminator take bytes 0 to 3, so the filler starts at 4 and ends at 23, inside
  // the 31-byte field.
  std::memset(r.last_name + 4, 'j', 20);
  r.created = 1600000000;
  r.games_played = 7;
  r.average_score = 412.5f;
  for (int i = 0; i < 10; ++i) {
    // Scores fall from 5000 to 1400 and levels from 12 to 3, so no two rows are alike and a row
    // read from the wrong offset shows up.
    r.entries[i].score = 5000 - 400 * i;
    r.entries[i].level = static_cast<int16_t>(12 - i);
    std::snprintf(r.entries[i].name, sizeof r.entries[i].name, "Player %d", i);
    // "Player 0" to "Player 9" end with their terminator at byte 8, so filler from byte 12 to 21
    // stays beyond it. The letter differs by row, from 'k' to 't'.
    std::memset(r.entries[i].name + 12, 'k' + i, 10);
  }
  return encoded(r);
}

// Puts the record on one line, so a failed comparison prints two readable strings. The names must
// be terminated, because they are read as C strings.
std::string describe(const HallOfFame& r) {
  std::string s = "last_name \"" + std::string(r.last_name) + "\" created " +
                  std::to_string(r.created) + " games " + std::to_string(r.games_played) +
                  " average bits " + std::to_string(std::bit_cast<uint32_t>(r.average_score));
  for (const HofEntry& e : r.entries) {
    s += " | " + std::to_string(e.score) + " " + std::to_string(e.level) + " \"" + e.name + "\"";
  }
  return s;
}

// The meaningful contents: names up to their terminators, the real number by its bits.
void expect_record(const HallOfFame& actual, const HallOfFame& expected) {
  EXPECT_EQ(describe(actual), describe(expected));
}

// What must be at the file's path once the run has closed. Each value has its own branch in the
// switch that ends RunLeavesTheFileRecordAndBells.
enum class After { Fresh, FreshKeepingSection1, Unchanged, Missing, Directory, Fifo, LinkKept };

// One starting state with the results expected from it. Rows are filled by position and may stop
// after the After value, so a new field belongs at the end with a default.
struct StartCase {
  const char* name;
  // Prepares the directory; returns a reason to skip, or "".
  std::function<std::string(const TempDir&)> arrange;
  // The bells expected from hof_open_in_folder, hof_read(0) and hof_write(0), in that order. The
  // close is expected to be silent for every row, so it has no count.
  int open_bells, read_bells, write_bells;
  // This speaks of the record in memory, not of the file: with the lock held elsewhere the game
  // shows defaults while the stored table stays as it was.
  bool defaults;  // else the stored table
  After after;
  std::string file_name = "skran.hof";  // where the file is looked for, inside the directory
  const char* aside = nullptr;  // where the file that was there is kept, inside the directory
  const char* says = nullptr;   // the reason the line on stderr gives
};

// A lock taken here through an open of its own stands for another process: flock locks belong
// to the open file, not to the process.
int held_lock_fd = -1;

// Another writer holds the lock (on the lock file beside the table).
std::string hold_lock(const TempDir& d) {
  write_file(d.file("skran.hof"), concat(stored_section(), pattern(423, 9)));
  // The descriptor is kept in held_lock_fd because closing it would release the lock. It has to
  // stay open until TearDown, after the game's calls have run.
  held_lock_fd = ::open(d.file("skran.hof.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return held_lock_fd >= 0 && ::flock(held_lock_fd, LOCK_EX) == 0 ? std::string()
                                                                  : std::string("cannot lock");
}

// A reader of the table holds the table's own lock, as anyone who may read a file can.
std::string hold_tables_own_lock(const TempDir& d) {
  write_file(d.file("skran.hof"), concat(stored_section(), pattern(423, 9)));
  // A read-only descriptor is enough for flock to grant an exclusive lock. The row expects no
  // bells and the stored table, so such a reader must not disturb the game.
  held_lock_fd = ::open(d.file("skran.hof").c_str(), O_RDONLY | O_CLOEXEC);
  return held_lock_fd >= 0 && ::flock(held_lock_fd, LOCK_EX) == 0 ? std::string()
                                                                  : std::string("cannot lock");
}

// The target is a bare name, which the system resolves from the link's own folder, so it lies
// beside skran.hof. Null contents leave the target unmade and the link dangling.
std::string link_to(const TempDir& d, const std::string& target, const Bytes* contents) {
  if (contents) write_file(d.file(target), *contents);
  std::filesystem::create_symlink(target, d.file("skran.hof"));
  return "";
}

// A folder on a small filesystem with no room left; the tests run as root, so they can mount.
std::string full_disk(const TempDir& d, const Bytes* existing) {
  const std::string small = d.file("small");
  std::filesystem::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    return std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
  }
  // The existing file goes in before the filler, while there is still room for it.
  if (existing) write_file(small + "/skran.hof", *existing);
  const int fd = ::open((small + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const Bytes block(4096, 1);
  // Writes 4096-byte blocks until one fails, at most 16 of them in 64k. The filler file stays
  // after its descriptor is closed, and that is what keeps the filesystem full.
  while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
  }
  if (fd >= 0) ::close(fd);
  // Replaces the folder chosen in SetUp, which is why these rows look for the file under small/.
  hof_folder = small;
  return "";
}

const Bytes document = pattern(60000, 4);  // the player's own file, nothing to do with the game
// 846 bytes is the right length for a table file, so the link itself is the only ground for
// refusing this one.
const Bytes other_record = pattern(846, 5);
const Bytes bytes845 = pattern(845, 1);

// The 11 characters taken off besides the directory are two slashes and the 9 of "skran.hof". With
// a 20-character directory and a total of 127 the name gets 96: 20 + 1 + 96 + 1 + 9 = 127. The
// directory's path must be at least 11 shorter than the total, or the unsigned subtraction wraps.
std::string long_dir(const TempDir& dir, size_t path_length) {
  // dir/aaa...a/skran.hof of the given total length
  const size_t name_length = path_length - dir.path().size() - 1 - 1 - 9;
  return dir.path() + "/" + std::string(name_length, 'a');
}

// Used on both sides of the limit: a path of 127 characters works without a bell, while one of 128
// rings at the open, the read and the save and leaves no file.
std::string in_long_dir(const TempDir& dir, size_t path_length) {
  const std::string d = long_dir(dir, path_length);
  std::filesystem::create_directory(d);
  hof_folder = d;
  return "";
}

// The table is built before any test directory exists, so rows hold functions that take the
// directory later and file names relative to it.
const StartCase start_cases[] = {
    {"NoFile", [](const TempDir&) { return std::string(); }, 0, 0, 0, true, After::Fresh},
    {"Empty",
     [](const TempDir& d) {
       // An empty file counts as no table yet: it is filled in silently and nothing is expected to
       // be set aside, unlike a file of 845 bytes.
       write_file(d.file("skran.hof"), {});
       return std::string();
     },
     0, 0, 0, true, After::Fresh},
    {"Bytes845",
     [](const TempDir& d) {
       write_file(d.file("skran.hof"), pattern(845, 1));
       return std::string();
     },
     0, 0, 0, true, After::Fresh, "skran.hof", "skran.hof.bad", "845 bytes instead of 846"},
    {"Bytes847",
     [](const TempDir& d) {
       write_file(d.file("skran.hof"), pattern(847, 1));
       return std::string();
     },
     0, 0, 0, true, After::Fresh, "skran.hof", "skran.hof.bad", "more than 846 bytes"},
    {"WrongLengthBesideAnEarlierOne",
     [](const TempDir& d) {
       // Takes the first aside name beforehand, so the new misfit must go to skran.hof.bad.1. The
       // two contents differ in length and cannot be mistaken for each other.
       write_file(d.file("skran.hof.bad"), pattern(20, 2));
       write_file(d.file("skran.hof"), bytes845);
       return std::string();
     },
     0, 0, 0, true, After::Fresh, "skran.hof", "skran.hof.bad.1", "kept as"},
    {"LinkToADocument", [](const TempDir& d) { return link_to(d, "notes.txt", &document); }, 1, 1,
     1, true, After::LinkKept, "skran.hof", nullptr, "a symbolic link, not a file"},
    {"LinkToAnotherRecord", [](const TempDir& d) { return link_to(d, "other.hof", &other_record); },
     1, 1, 1, true, After::LinkKept, "skran.hof", nullptr, "a symbolic link, not a file"},
    {"DanglingLink", [](const TempDir& d) { return link_to(d, "nowhere.hof", nullptr); }, 1, 1, 1,
     true, After::LinkKept, "skran.hof", nullptr, "a symbolic link, not a file"},
    {"Fifo",
     [](const TempDir& d) {
       // Nobody holds the other end, so a plain blocking open for reading would hang the test
       // instead of failing it.
       return ::mkfifo(d.file("skran.hof").c_str(), 0600) == 0 ? std::string()
                                                               : std::string("cannot make a FIFO");
     },
     1, 1, 1, true, After::Fifo, "skran.hof", nullptr, "a FIFO, not a file"},
    {"LockHeldByAnotherProcess", hold_lock, 1, 1, 1, true, After::Unchanged, "skran.hof", nullptr,
     "locked by another process"},
    {"ReaderHoldingTheTablesOwnLock", hold_tables_own_lock, 0, 0, 0, false, After::Unchanged},
    {"FullDisk", [](const TempDir& d) { return full_disk(d, nullptr); }, 4, 1, 1, true,
     After::Missing, "small/skran.hof", nullptr, "No space left on device"},
    {"WrongLengthOnAFullDisk", [](const TempDir& d) { return full_disk(d, &bytes845); }, 4, 1, 1,
     true, After::Missing, "small/skran.hof", "small/skran.hof.bad", "No space left on device"},
    {"CreatedZero",
     [](const TempDir& d) {
       Bytes section = stored_section();
       // Offset 31 is the created field. Zero there means the section holds no table, so defaults
       // replace it without a bell while the second section must survive.
       put_le32(section, 31, 0);
       write_file(d.file("skran.hof"), concat(section, pattern(423, 9)));
       return std::string();
     },
     0, 0, 0, true, After::FreshKeepingSection1},
    {"Stored",
     [](const TempDir& d) {
       // The file is compared byte for byte after the save, so writing back an unchanged table
       // must also reproduce whatever follows the name terminators.
       write_file(d.file("skran.hof"), concat(stored_section(), pattern(423, 9)));
       return std::string();
     },
     0, 0, 0, false, After::Unchanged},
    {"ReadOnly",
     [](const TempDir& d) {
       write_file(d.file("skran.hof"), concat(stored_section(), pattern(423, 9)));
       return make_unwritable(d.file("skran.hof"))
                  ? std::string()
                  : std::string("this system cannot make a file unwritable for this user");
     },
     // Shown all the same; said once, at the open.
     1, 0, 0, false, After::Unchanged, "skran.hof", nullptr, "; games are not kept"},
    {"DirectoryInTheWay",
     [](const TempDir& d) {
       std::filesystem::create_directory(d.file("skran.hof"));
       return std::string();
     },
     1, 1, 1, true, After::Directory, "skran.hof", nullptr, "a folder, not a file"},
    {"WrongLengthUndeletable",
     [](const TempDir& d) {
       // The file has the wrong length but the directory is protected, so it can be neither moved
       // aside nor replaced. It has to come through the run unchanged.
       write_file(d.file("skran.hof"), pattern(845, 1));
       return make_undeletable_dir(d.path()) ? std::string()
                                             : std::string("cannot protect the directory");
     },
     2, 1, 1, true, After::Unchanged},
    {"LengthCannotBeSet",
     [](const TempDir&) {
       // The file may be created but not grown to 846 bytes.
       ::signal(SIGXFSZ, SIG_IGN);
       rlimit limit{};
       ::getrlimit(RLIMIT_FSIZE, &limit);
       // 512 has room for the first section of 423 bytes but not for both. With SIGXFSZ ignored,
       // exceeding the limit becomes an error return instead of ending the process, and no
       // part-made file may remain.
       limit.rlim_cur = 512;
       return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? std::string()
                                                     : std::string("cannot limit file sizes");
     },
     4, 1, 1, true, After::Missing},
    {"CdtmpUnset",
     [](const TempDir& d) {
       // With no folder set the game uses the current one, so the test moves into its own
       // directory, where file_path() will look.
       hof_folder.reset();
       return ::chdir(d.path().c_str()) == 0 ? std::string() : std::string("cannot chdir");
     },
     0, 0, 0, true, After::Fresh},
    {"CdtmpEmptyIsTheCurrentFolder",
     [](const TempDir& d) {
       // An empty string is a set value, unlike the reset above, yet it must lead to the same
       // file.
       hof_folder = std::string();
       return ::chdir(d.path().c_str()) == 0 ? std::string() : std::string("cannot chdir");
     },
     0, 0, 0, true, After::Fresh},
    {"CdtmpTrailingSlash",
     [](const TempDir& d) {
       hof_folder = d.path() + "/";
       return std::string();
     },
     0, 0, 0, true, After::Fresh},
    {"CdtmpMissingDirectory",
     [](const TempDir& d) {
       // The folder is named but not created, and the game is expected not to create it or the
       // file in it.
       hof_folder = d.file("missing");
       return std::string();
     },
     1, 1, 1, true, After::Missing, "missing/skran.hof"},
    {"CdtmpPathOf127", [](const TempDir& d) { return in_long_dir(d, 127); }, 0, 0, 0, true,
     After::Fresh, "*127"},
    {"CdtmpPathOf128", [](const TempDir& d) { return in_long_dir(d, 128); }, 1, 1, 1, true,
     After::Missing, "*128"},
};

// GoogleTest finds this by argument type and prints the row's name. Without it a failure would
// show the struct as raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class HofStart : public ::testing::TestWithParam<StartCase> {
 protected:
  void SetUp() override {
    headless_reset();
    headless_set_calendar_seconds(now);
    // An empty path would send the game to the current folder, as the CdtmpEmptyIsTheCurrentFolder
    // row shows, so the test stops here first.
    ASSERT_FALSE(dir.path().empty());
    hof_folder = dir.path();
    // Filler in the global record makes any field that the read fails to set show up in the
    // comparison.
    std::memset(&hof, 0x5A, sizeof hof);
  }
  // This also runs after a skipped or failed test. Closing the descriptor releases the flock. The
  // unmount is tried for every row and its result ignored, since few rows mount anything; dir
  // still exists at this point, so the path is valid.
  void TearDown() override {
    if (held_lock_fd >= 0) ::close(held_lock_fd);
    ::umount2(dir.file("small").c_str(), MNT_DETACH);
  }
  std::string file_path() const {
    const std::string& name = GetParam().file_name;
    // "*127" and "*128" are markers: the folder's name depends on the length of the test
    // directory's path, which the table cannot know.
    if (name == "*127") return long_dir(dir, 127) + "/skran.hof";
    if (name == "*128") return long_dir(dir, 128) + "/skran.hof";
    return dir.file(name);
  }
  TempDir dir;
};

TEST_P(HofStart, RunLeavesTheFileRecordAndBells) {
  const StartCase& c = GetParam();
  // The arrangement must come before the path is examined, because it creates the file and may
  // change hof_folder or the current folder.
  const std::string skip = c.arrange(dir);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const std::string path = file_path();
  // This follows links, so for a link to a document it is true and before holds the document's
  // bytes. It is false for a FIFO, a folder or a dangling link, which keeps read_file away from
  // them.
  const bool existed = std::filesystem::is_regular_file(path);
  const Bytes before = existed ? read_file(path) : Bytes{};

  const Bytes before_aside = existed && c.aside ? before : Bytes{};

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(printed_by([] { hof_open_in_folder(); }), bells(c.open_bells));
  EXPECT_EQ(printed_by([] { hof_read(0); }), bells(c.read_bells));
  HallOfFame expected{};
  if (c.defaults) {
    expected = defaults_record(now);
  } else {
    hof_decode_section(stored_section().data(), expected);
  }
  // Compared before the save, so it judges what the open and the read alone left in hof.
  expect_record(hof, expected);
  EXPECT_EQ(printed_by([] { hof_write(0); }), bells(c.write_bells));
  EXPECT_EQ(printed_by([] { hof_close(); }), "");
  const std::string problems = ::testing::internal::GetCapturedStderr();
  if (c.says) {
    EXPECT_NE(problems.find("skrandel: hall of fame " + path + ": "), std::string::npos)
        << problems;
    EXPECT_NE(problems.find(c.says), std::string::npos) << problems;
  }
  if (c.aside) {
    EXPECT_EQ(read_file(dir.file(c.aside)), before_aside) << "kept aside whole";
  }
  // The search is recursive because some rows keep the file in a subfolder, such as small/.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos)
        << "a draft was left behind: " << entry.path();
  }

  switch (c.after) {
    case After::Fresh:
      EXPECT_EQ(read_file(path), concat(encoded(defaults_record(now)), Bytes(423, 0)));
      break;
    case After::FreshKeepingSection1:
      EXPECT_EQ(read_file(path), concat(encoded(defaults_record(now)), pattern(423, 9)));
      break;
    case After::Unchanged:
      // Without this check a file that was missing both before and after could pass as unchanged.
      EXPECT_TRUE(existed);
      EXPECT_EQ(read_file(path), before);
      break;
    case After::Missing:
      EXPECT_FALSE(std::filesystem::exists(path));
      break;
    case After::Directory:
      EXPECT_TRUE(std::filesystem::is_directory(path));
      break;
    case After::Fifo:
      EXPECT_TRUE(std::filesystem::is_fifo(path));
      break;
    case After::LinkKept:
      EXPECT_TRUE(std::filesystem::is_symlink(path));
      if (existed) {
        EXPECT_EQ(read_file(path), before) << "the file the link names is untouched";
      } else {
        EXPECT_FALSE(std::filesystem::exists(dir.file(std::filesystem::read_symlink(path))))
            << "nothing was made where the link points";
      }
      break;
  }
}

// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(States, HofStart, ::testing::ValuesIn(start_cases),
                         [](const ::testing::TestParamInfo<StartCase>& p) {
                           return std::string(p.param.name);
                         });

class HofFile : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    headless_set_calendar_seconds(now);
    ASSERT_FALSE(dir.path().empty());
    hof_folder = dir.path();
  }
  std::string path() const { return dir.file("skran.hof"); }
  TempDir dir;
};

// The packed layout, byte for byte, built here by hand rather than through the encoder.
TEST_F(HofFile, FullTableRoundTripsWithExactBytes) {
  // A zero first section has created equal to 0, so it reads as defaults without a bell. The
  // pattern in the second shows whether the save leaves it alone.
  write_file(path(), concat(Bytes(423, 0), pattern(423, 3)));
  // With its terminator this name fills the 31-byte last_name field exactly, and the 31-letter one
  // fills an entry's 32-byte name. An off-by-one in either width would spill or cut a byte.
  const std::string name30(30, 'N');
  const std::string name31(31, 'M');
  HallOfFame table{};
  std::memcpy(table.last_name, name30.c_str(), 31);
  table.created = -123456789;
  table.games_played = 0x01020304;
  table.average_score = 333.333344f;
  for (int i = 0; i < 10; ++i) {
    // The scores differ in their low bytes and the levels run from -300 to -291, so byte order,
    // sign and row position are all put to the test.
    table.entries[i].score = 0x7F000000 - i;
    table.entries[i].level = static_cast<int16_t>(-300 + i);
    const std::string& name = i % 2 == 0 ? name31 : name30;
    std::memcpy(table.entries[i].name, name.c_str(), name.size() + 1);
  }

  EXPECT_EQ(printed_by([] {
              hof_open_in_folder();
              hof_read(0);
            }),
            "");
  hof = table;
  EXPECT_EQ(printed_by([] {
              hof_write(0);
              hof_close();
            }),
            "");

  Bytes expected(423, 0);
  std::memcpy(expected.data(), name30.c_str(), 31);
  put_le32(expected, 31, static_cast<uint32_t>(-123456789));
  put_le32(expected, 35, 0x01020304);
  const uint8_t float_bytes[4] = {0xAB, 0xAA, 0xA6, 0x43};  // 333.333344f
  std::memcpy(expected.data() + 39, float_bytes, 4);
  for (int i = 0; i < 10; ++i) {
    // The header takes 43 bytes and an entry 38: 4 of score, 2 of level, 32 of name. Row 9 starts
    // at 385 and ends at 423, exactly where the second section begins.
    const size_t at = 43 + 38 * static_cast<size_t>(i);
    put_le32(expected, at, static_cast<uint32_t>(0x7F000000 - i));
    // The conversion gives the two's complement bits: -300 becomes 0xFED4, stored low byte first
    // as D4 FE.
    const uint16_t level = static_cast<uint16_t>(-300 + i);
    expected[at + 4] = static_cast<uint8_t>(level);
    expected[at + 5] = static_cast<uint8_t>(level >> 8);
    const std::string& name = i % 2 == 0 ? name31 : name30;
    std::memcpy(expected.data() + at + 6, name.c_str(), name.size() + 1);
  }
  EXPECT_EQ(read_file(path()), concat(expected, pattern(423, 3)));

  // Clears the record, so the second reading has to bring the values back from the file.
  std::memset(&hof, 0, sizeof hof);
  EXPECT_EQ(printed_by([] {
              hof_open_in_folder();
              hof_read(0);
              hof_close();
            }),
            "");
  expect_record(hof, table);
  EXPECT_EQ(std::bit_cast<uint32_t>(hof.average_score), 0x43A6AAABu);
}

TEST_F(HofFile, UnterminatedNamesAreCutInsideTheirFields) {
  Bytes section = stored_section();
  std::memset(section.data(), 'L', 31);
  // Entry 0 starts at 43 and its name follows 6 bytes of score and level, at 49. Its 32 bytes end
  // at 81, short of entry 1's name at 87, which must still read "Player 1".
  const size_t first_name = 43 + 6;
  std::memset(section.data() + first_name, 'E', 32);
  HallOfFame record;
  // Nonzero filler means the terminators have to come from the decoder; zeroed memory would hide a
  // missing one.
  std::memset(&record, 0x33, sizeof record);
  hof_decode_section(section.data(), record);
  EXPECT_EQ(std::string(record.last_name), std::string(30, 'L'));
  EXPECT_EQ(std::string(record.entries[0].name), std::string(31, 'E'));
  EXPECT_EQ(std::string(record.entries[1].name), "Player 1");
}

TEST_F(HofFile, ReadOfAFileThatShrankAfterOpening) {
  const struct {
    off_t length;
    int bells;
  } cases[] = {{10, 3}, {100, 4}};
  // 10 bytes end inside last_name and 100 inside entry 1. Either way the read must give full
  // defaults, not a mixture with the part it got.
  for (const auto& c : cases) {
    write_file(path(), concat(stored_section(), pattern(423, 9)));
    EXPECT_EQ(printed_by([] { hof_open_in_folder(); }), "");
    // The cut comes after the open, because the open itself deals with a file of the wrong length
    // and the read would not meet it.
    ASSERT_EQ(::truncate(path().c_str(), c.length), 0);
    EXPECT_EQ(printed_by([] { hof_read(0); }), bells(c.bells)) << c.length;
    expect_record(hof, defaults_record(now));
    hof_close();
  }
}

TEST_F(HofFile, ShortWritesRingFourOrFiveBells) {
  const struct {
    rlim_t limit;
    int bells;
  } cases[] = {{10, 4}, {100, 5}};
  ::signal(SIGXFSZ, SIG_IGN);
  for (const auto& c : cases) {
    write_file(path(), concat(stored_section(), pattern(423, 9)));
    EXPECT_EQ(printed_by([] {
                hof_open_in_folder();
                hof_read(0);
              }),
              "");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Lowering just the soft limit allows the saved value to be put back. It is set after the open
    // and the read, so the save alone meets it.
    rlimit limit = saved;
    limit.rlim_cur = c.limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(printed_by([] { hof_write(0); }), bells(c.bells)) << c.limit;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    hof_close();
    // A save that failed partway must leave the table at its full length.
    EXPECT_EQ(std::filesystem::file_size(path()), 846u);
  }
}

TEST_F(HofFile, WriteWithoutOpenRingsOnceAndCloseIsQuiet) {
  EXPECT_EQ(printed_by([] { hof_write(0); }), bells(1));
  EXPECT_EQ(printed_by([] { hof_close(); }), "");
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(HofFile, ChangedRecordReachesSectionZeroOnly) {
  write_file(path(), concat(stored_section(), pattern(423, 9)));
  hof_open_in_folder();
  hof_read(0);
  // 4242 is more than the 4200 in row 2, yet it must be found in row 3: the save writes rows where
  // they stand and does not sort them.
  hof.entries[3].score = 4242;
  std::strcpy(hof.last_name, "Grace");
  hof_write(0);
  hof_close();
  const Bytes after = read_file(path());
  ASSERT_EQ(after.size(), 846u);
  EXPECT_EQ(Bytes(after.begin() + 423, after.end()), pattern(423, 9));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data())), "Grace");
  // Row 3 starts at 43 + 114 = 157. 4242 is 0x1092, so 0x92 comes first and 0x10 next.
  EXPECT_EQ(after[43 + 38 * 3], 4242 & 0xFF);
  EXPECT_EQ(after[43 + 38 * 3 + 1], 4242 >> 8);
}

}  // namespace

namespace {

// A lock held when the record is saved fails that save with three bells, at once, and the next
// save, with the lock free, brings the record in.
TEST_F(HofFile, ALockHeldAtTheSaveFailsItWithoutWaiting) {
  write_file(path(), concat(stored_section(), pattern(423, 9)));
  EXPECT_EQ(printed_by([] {
              hof_open_in_folder();
              hof_read(0);
            }),
            "");
  hof.games_played = 99;
  // There is no O_CREAT, so this relies on the game's open having made the lock file.
  const int holder = ::open((path() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  // This call waits if the lock is taken, so it also relies on the game not holding it between
  // saves.
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(printed_by([] { hof_write(0); }), bells(3));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "hall of fame " + path() + ": locked by another process; the record was not saved"),
            std::string::npos);
  EXPECT_EQ(read_file(path()), concat(stored_section(), pattern(423, 9)));
  ::close(holder);
  EXPECT_EQ(printed_by([] { hof_write(0); }), "");
  hof_close();
  HallOfFame saved{};
  // The temporary from read_file lasts until the end of this statement, long enough for the
  // decoder to use its bytes.
  hof_decode_section(read_file(path()).data(), saved);
  EXPECT_EQ(saved.games_played, 99);
}

// The file was replaced by a rename while the game ran (another copy, or the player restoring
// a copy): the record goes to the file the name now leads to, merged with what it holds.
TEST_F(HofFile, AFileReplacedByARenameReceivesTheRecord) {
  write_file(path(), concat(stored_section(), pattern(423, 9)));
  hof_open_in_folder();
  hof_read(0);
  std::strcpy(hof.last_name, "Mine");
  // Its created time, top score and second section all differ from the first file's, so the checks
  // below can tell which file each saved value came from.
  const HallOfFame replacement = [] {
    HallOfFame r{};
    std::strcpy(r.last_name, "Theirs");
    r.created = 1650000000;
    r.games_played = 3;
    r.average_score = 100.0f;
    r.entries[0] = HofEntry{300, 2, "Theirs"};
    return r;
  }();
  write_file(dir.file("restored"), concat(encoded(replacement), pattern(423, 7)));
  const Bytes old_file = read_file(path());
  const std::string old_kept = dir.file("old");
  // A hard link gives the old file a second name, so it can still be read after the rename takes
  // its first one.
  ASSERT_EQ(::link(path().c_str(), old_kept.c_str()), 0);
  ASSERT_EQ(::rename(dir.file("restored").c_str(), path().c_str()), 0);

  EXPECT_EQ(printed_by([] { hof_write(0); }), "");
  hof_close();
  const Bytes after = read_file(path());
  ASSERT_EQ(after.size(), 846u);
  HallOfFame saved{};
  hof_decode_section(after.data(), saved);
  EXPECT_STREQ(saved.last_name, "Mine");
  EXPECT_EQ(saved.created, 1650000000);
  // The record in memory still has 5000 in its top row from the first file. The 300 shows that
  // rows merely read earlier do not displace those of the new file.
  EXPECT_EQ(saved.entries[0].score, 300);
  EXPECT_EQ(Bytes(after.begin() + 423, after.end()), pattern(423, 7));
  EXPECT_EQ(read_file(old_kept), old_file) << "the file that was moved away is left alone";
}

}  // namespace

namespace {

// Resumes one character after each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// What is not the game's own file is refused for the run: said once, never tried again. (A
// file this account may only read is shown: the two-account tests.)
TEST_F(HofFile, AFileThatIsNotTheGamesIsRefusedOnceForTheRun) {
  const struct {
    std::string says;
    std::function<bool()> arrange;
  } cases[] = {
      {"a symbolic link, not a file",
       [this] {
         // The link dangles on purpose. A game that followed it would create "elsewhere", which is
         // checked for below.
         std::filesystem::create_symlink("elsewhere", path());
         return true;
       }},
      {"a FIFO, not a file", [this] { return ::mkfifo(path().c_str(), 0600) == 0; }},
  };
  for (const auto& c : cases) {
    if (!c.arrange()) {
      ADD_FAILURE() << "cannot arrange: " << c.says;
      continue;
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(printed_by([] {
                hof_open_in_folder();
                hof_read(0);
                hof_write(0);
                hof_write(0);
                hof_close();
              }),
              bells(4));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(said, c.says), 1u) << said;
    EXPECT_NE(said.find(c.says + "; games are not kept"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
    set_immutable(path(), false);
    // Removes the link itself, not its target, and frees the name for the next case.
    std::filesystem::remove(path());
  }
}

}  // namespace

namespace {

// Replaced while the game ran by a table this account may only read: the save is given up
// and the lock it took to look is let go, or every other copy's saves would fail for the run.
TEST_F(HofFile, ATableReplacedByAReadOnlyOneKeepsNoLock) {
  write_file(path(), concat(stored_section(), pattern(423, 9)));
  printed_by([] {
    hof_open_in_folder();
    hof_read(0);
  });
  // A table of the right length and form, so its being unwritable is the only reason left for
  // giving up the save.
  write_file(dir.file("restored"), concat(stored_section(), pattern(423, 7)));
  ASSERT_EQ(::rename(dir.file("restored").c_str(), path().c_str()), 0);
  if (!make_unwritable(path())) GTEST_SKIP() << "cannot make a file unwritable";
  ::testing::internal::CaptureStderr();
  // The file was writable at the open, so the refusal is news here and rings. In the ReadOnly case
  // it was announced at the open and the save is silent.
  EXPECT_EQ(printed_by([] { hof_write(0); }), bells(1));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("; the record was not saved"),
            std::string::npos);
  // A separate open has its own claim to a flock, so a lock still held through the game's
  // descriptor would conflict even within this process.
  const int other = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is free for other copies";
  ::close(other);
  // The close comes after the lock check, since closing a descriptor could itself release a lock
  // that had been left held.
  hof_close();
}

}  // namespace
