// Two accounts on one hall of fame: both keep their games in a folder they share, and one that
// may only read the other's file still sees its table and is told once why its games are not
// kept. The test acts as two accounts by numeric ids in forked children, so it needs root.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "halloffame/ranking.h"
#include "hof_test_util.h"
#include "hosts/headless/host_headless.h"
#include "replay/replay_store.h"

namespace {

// Ids no account on a test machine is likely to have; none needs to exist.
constexpr gid_t players_gid = 61000;
constexpr uid_t first_uid = 61001;
constexpr uid_t second_uid = 61002;

struct Account {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

struct Outcome {
  int status = -1;
  std::string printed;  // stdout and stderr together: the bells and the lines
};

// Runs the step in a child as the account, with the usual umask of a login.
Outcome as_account(const Account& account, const std::function<void()>& step) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    if (::setgroups(account.groups.size(), account.groups.data()) != 0 ||
        ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0) {
      _exit(3);
    }
    ::umask(022);
    step();
    std::fflush(stdout);
    _exit(0);
  }
  ::close(out[1]);
  Outcome outcome;
  char buffer[4096];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    outcome.printed.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  if (child > 0) ::waitpid(child, &outcome.status, 0);
  return outcome;
}

// One game's worth of the hall of fame: opened, read, one game of the score put in under the
// name, written, closed. What the table held after the read is printed as
// "saw <games> <first name>".
Outcome play_as(const Account& account, const std::string& folder, const char* name, int score) {
  return as_account(account, [&] {
    hof_open(folder.c_str(), "skran.hof");
    hof_read(0);
    std::printf("saw %d %s\n", hof.games_played, hof.entries[0].name);
    std::fflush(stdout);
    std::snprintf(hof.last_name, sizeof hof.last_name, "%s", name);
    hof_insert(1, score);
    hof_write(0);
    hof_close();
  });
}

HallOfFame stored(const std::string& path) {
  const Bytes bytes = read_file(path);
  HallOfFame record{};
  if (bytes.size() >= static_cast<size_t>(hof_section_bytes)) {
    hof_decode_section(bytes.data(), record);
  }
  return record;
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class TwoAccounts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "acting as two accounts takes root (setuid to numeric ids in a child); "
                      "run the tests as root to check a folder that two accounts share";
    }
    headless_reset();
    ASSERT_FALSE(dir.path().empty());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }
  // The folder the two accounts share, made as its owner would make it.
  std::string make_folder(uid_t owner, gid_t group, mode_t mode) {
    const std::string folder = dir.file("shared");
    EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(::chown(folder.c_str(), owner, group), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
  }
  TempDir dir;
};

struct SharedCase {
  const char* name;
  mode_t folder_mode;  // the folder belongs to root
  gid_t folder_gid;
  bool players_group;  // both accounts are in the players' group
  mode_t file_mode;    // what the first account's game made, under umask 022
  gid_t file_gid;
};

const SharedCase shared_cases[] = {
    {"SetgidGroupFolder", 02775, players_gid, true, 0664, players_gid},
    // Without setgid the file takes the folder's group all the same.
    {"GroupWritableFolder", 0775, players_gid, true, 0664, players_gid},
    {"WorldWritableStickyFolder", 01777, 0, false, 0666, first_uid},
};

class SharedFolder : public TwoAccounts, public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedFolder, BothAccountsKeepTheirGames) {
  const SharedCase& c = GetParam();
  const std::string folder = make_folder(0, c.folder_gid, c.folder_mode);
  const auto groups = [&](uid_t uid) {
    return c.players_group ? std::vector<gid_t>{uid, players_gid} : std::vector<gid_t>{uid};
  };
  const Outcome first = play_as({first_uid, first_uid, groups(first_uid)}, folder, "First", 500);
  const Outcome second =
      play_as({second_uid, second_uid, groups(second_uid)}, folder, "Second", 700);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(first.printed, "saw 0 Hallorin - Zombrin\n");
  EXPECT_EQ(second.printed, "saw 1 First\n") << "the second account's game went without a word";

  const std::string path = folder + "/skran.hof";
  const HallOfFame record = stored(path);
  EXPECT_EQ(record.games_played, 2);
  EXPECT_STREQ(record.entries[0].name, "Second");
  EXPECT_STREQ(record.entries[1].name, "First");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, c.file_mode);
  EXPECT_EQ(info.st_gid, c.file_gid);
}

INSTANTIATE_TEST_SUITE_P(Folders, SharedFolder, ::testing::ValuesIn(shared_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// The first player's own folder, not shared: the file is made as any of the account's files
// are, and the other account, in the same group, may read it but not write it.
TEST_F(TwoAccounts, AFileTheOtherMayOnlyReadIsShownAndTheFixIsNamedOnce) {
  const std::string folder = make_folder(first_uid, players_gid, 0755);
  const Account first{first_uid, players_gid, {players_gid}};
  const Account second{second_uid, second_uid, {second_uid, players_gid}};
  ASSERT_EQ(play_as(first, folder, "First", 500).status, 0);
  const std::string path = folder + "/skran.hof";
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644) << "a private folder's file is made as before";
  const Bytes before = read_file(path);

  const Outcome second_game = play_as(second, folder, "Second", 700);
  EXPECT_EQ(second_game.status, 0);
  const std::string& printed = second_game.printed;
  EXPECT_NE(printed.find("saw 1 First\n"), std::string::npos) << "the table is shown: " << printed;
  EXPECT_EQ(count_of(printed, "skrandel: "), 1) << printed;
  EXPECT_EQ(count_of(printed, "\a"), 1) << printed;
  EXPECT_NE(printed.find("skrandel: hall of fame " + path + ": it belongs to 61001"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("chmod g+w " + path + "; games are not kept"), std::string::npos)
      << printed;
  EXPECT_EQ(read_file(path), before) << "the file is left as it was";
}

// A run under sudo that kept HOME leaves folders of root's in the player's data folder; the
// player's own runs then say which folder it is and the command that gives it back.
TEST_F(TwoAccounts, AFolderLeftToRootInTheHomeNamesTheChownThatMendsIt) {
  // The outermost folder the sudo run made, below the home.
  const char* const made_by_root[] = {".local/share/skrandel", ".local"};
  for (const char* made : made_by_root) {
    const std::string home = dir.file("home" + std::to_string(std::strlen(made)));
    const std::string folder = home + "/.local/share/skrandel";
    std::filesystem::create_directories(folder);
    const std::string root_owned = home + "/" + made;
    for (std::string at = folder; at.size() > home.size(); at = at.substr(0, at.rfind('/'))) {
      const bool roots = at.size() >= root_owned.size();
      ASSERT_EQ(::chown(at.c_str(), roots ? 0 : first_uid, roots ? 0 : first_uid), 0);
      ASSERT_EQ(::chmod(at.c_str(), 0700), 0);
    }
    ASSERT_EQ(::chown(home.c_str(), first_uid, first_uid), 0);
    write_file(folder + "/skran.hof", Bytes(hof_file_bytes, 0));

    const Outcome run = as_account({first_uid, first_uid, {first_uid}}, [&] {
      ::setenv("HOME", home.c_str(), 1);
      hof_open(folder.c_str(), "skran.hof");
    });
    EXPECT_EQ(run.printed,
              "skrandel: hall of fame " + folder + "/skran.hof: Permission denied: " + root_owned +
                  " belongs to root; mend it with: sudo chown -R 61001: " + root_owned +
                  "; games are not kept\n\a")
        << made;
  }
}

// A run that kept HOME=/ (a service, a container) must not take a system folder for one of the
// player's own: a table root left read-only in a folder of root's is told with the owner's
// mend, never with a chown of that folder to the player.
TEST_F(TwoAccounts, AHomeOfTheRootFolderGetsNoChownOfASystemFolder) {
  const std::string folder = make_folder(0, 0, 0755);
  write_file(folder + "/skran.hof", Bytes(hof_file_bytes, 0));
  ASSERT_EQ(::chmod((folder + "/skran.hof").c_str(), 0644), 0);
  const Outcome run = as_account({first_uid, first_uid, {first_uid}}, [&] {
    ::setenv("HOME", "/", 1);
    ::unsetenv("XDG_DATA_HOME");
    hof_open(folder.c_str(), "skran.hof");
  });
  EXPECT_EQ(run.printed.find("chown -R"), std::string::npos) << run.printed;
  EXPECT_NE(run.printed.find("it belongs to root, and 61001 may only read it; root can share it"),
            std::string::npos)
      << run.printed;
}

// The table's lock is its own file, which only those who may write the table may open: an
// account that may only read the table cannot hold every writer out.
TEST_F(TwoAccounts, OneWhoMayOnlyReadTheTableCannotOpenItsLock) {
  const std::string folder = make_folder(0, players_gid, 02775);
  ASSERT_EQ(play_as({first_uid, first_uid, {first_uid, players_gid}}, folder, "First", 500).status,
            0);
  const std::string lock = folder + "/skran.hof.lock";
  struct stat info {};
  ASSERT_EQ(::stat(lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660);
  EXPECT_EQ(info.st_gid, players_gid);
  const Outcome reader = as_account({second_uid, second_uid, {second_uid}}, [&] {
    const int table = ::open((folder + "/skran.hof").c_str(), O_RDONLY | O_CLOEXEC);
    const int locked = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    std::printf("table %s, lock %s\n", table >= 0 ? "read" : "refused",
                locked >= 0 ? "opened" : "refused");
  });
  EXPECT_EQ(reader.printed, "table read, lock refused\n");
}

// Another account's files in a shared replays folder, named like finished games of a far
// future, are neither counted nor removed by the trim, and none of this player's replays go.
TEST_F(TwoAccounts, TheTrimLeavesAnotherAccountsFilesAndKeepsThisPlayersGames) {
  const std::string folder = make_folder(0, 0, 01777);
  const std::string replays = folder + "/replays";
  const auto record_game = [&](int64_t started_s) {
    Replay header;
    header.started_s = started_s;
    ReplayWriter writer;
    writer.begin(replays, header);
    ReplayItem stay;
    stay.command = TurnCommand::Stay;
    writer.add(stay);
    writer.finish({ReplayEnd::Over, 1, 10, 1});
    writer.tidy_folder();
  };
  const Account first{first_uid, first_uid, {first_uid}};
  ASSERT_EQ(as_account(first, [&] { record_game(1766000000); }).status, 0);
  const Outcome planted = as_account({second_uid, second_uid, {second_uid}}, [&] {
    for (int n = 0; n < replays_kept; ++n) {
      write_file(replays + "/9999-12-31_235959_L1_S0-" + std::to_string(n) + ".skr", {});
    }
  });
  ASSERT_EQ(planted.status, 0);
  const Outcome next = as_account(first, [&] { record_game(1766000100); });
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.printed, "");
  int mine = 0, others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(replays)) {
    struct stat info {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
    ++(info.st_uid == first_uid ? mine : others);
  }
  EXPECT_EQ(mine, 2);
  EXPECT_EQ(others, replays_kept);
}

}  // namespace
