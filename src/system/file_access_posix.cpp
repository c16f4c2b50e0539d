#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "system/data_dir.h"
#include "system/private/file_access.h"

namespace {

namespace fs = std::filesystem;

constexpr mode_t read_write_all = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

std::string account_name(uid_t uid) {
  const passwd* account = ::getpwuid(uid);
  return account != nullptr && account->pw_name != nullptr ? account->pw_name : std::to_string(uid);
}

std::string group_name(gid_t gid) {
  const group* found = ::getgrgid(gid);
  return found != nullptr && found->gr_name != nullptr ? found->gr_name : std::to_string(gid);
}

// The effective group is compared separately because getgroups need not list it. The first
// getgroups call, with size 0, only asks for the count.
bool in_group(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// "d/a" gives "d", "/a" gives "/" and "a" gives ".".
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Works on the text alone after making it absolute, so symbolic links are not resolved.
fs::path absolute_path(const std::string& path) {
  std::error_code error;
  const fs::path whole = fs::absolute(path, error);
  return error ? fs::path(path) : whole.lexically_normal();
}

fs::path home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* account = ::getpwuid(::getuid());
    home = account != nullptr ? account->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  fs::path folder = fs::path(home).lexically_normal();
  if (folder.has_filename()) return folder;
  return folder.parent_path();  // "/home/me/" names the same folder as "/home/me"
}

bool lies_in(const fs::path& path, const fs::path& folder) {
  const fs::path inside = path.lexically_relative(folder);
  return !inside.empty() && *inside.begin() != "..";
}

// The player's own data folder, when it lies in a home of this account's own: a home of "/"
// or another account's would make a system or a shared folder look like the player's.
fs::path own_data_folder(const fs::path& home) {
  struct stat info {};
  if (home.empty() || home == home.root_path() || ::lstat(home.c_str(), &info) != 0 ||
      info.st_uid != ::getuid()) {
    return {};
  }
  const fs::path data =
      fs::path(system_player_data_path(std::getenv("XDG_DATA_HOME"), home.c_str()))
          .lexically_normal();
  return lies_in(data, home) ? data : fs::path();
}

// The outermost folder or file on the way from this account's home to path that belongs to
// another account: what a run under sudo that kept HOME leaves behind. Empty unless path lies
// in the player's own data folder, or when all of it is this account's: a chown is only ever
// advised for the player's own files.
fs::path foreign_in_home(const fs::path& path) {
  const fs::path home = home_folder();
  const fs::path data = own_data_folder(home);
  if (data.empty() || (path != data && !lies_in(path, data))) return {};
  const fs::path inside = path.lexically_relative(home);
  fs::path at = home;
  for (const fs::path& part : inside) {
    if (part == ".") continue;
    at /= part;
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) break;
    if (info.st_uid != ::getuid()) return at;
  }
  return {};
}

std::string chown_advice(const fs::path& foreign) {
  struct stat info {};
  const std::string owner =
      ::lstat(foreign.c_str(), &info) == 0 ? account_name(info.st_uid) : "another account";
  // The colon after the account name makes chown set that account's login group as well.
  return foreign.string() + " belongs to " + owner + "; mend it with: sudo chown -R " +
         account_name(::getuid()) + ": " + foreign.string();
}

// What the owner of a file in a shared folder runs so that this account may write it too.
std::string share_file_advice(const struct stat& info, const std::string& path) {
  const std::string owner = account_name(info.st_uid);
  // Group write helps this account only if it is in the file's group; otherwise the group must
  // change first.
  if (in_group(info.st_gid)) {
    return owner + " can let the group " + group_name(info.st_gid) + " write it: chmod g+w " + path;
  }
  return owner + " can share it with a group of both accounts: chgrp GROUP " + path +
         "; chmod g+w " + path;
}

}  // namespace

// The extra bits for something made in a folder of folder_mode. World write is tested first: 0777
// gives a file 066 and a folder 01077, whose sticky bit keeps accounts from deleting each other's
// files. 0775 or 02755 gives a file 060 and a folder 070; 0755 gives nothing.
mode_t shared_mode_bits(mode_t folder_mode, bool is_folder) {
  const mode_t search = is_folder ? S_IXGRP | S_IXOTH : 0;
  if (folder_mode & S_IWOTH)
    return (read_write_all & ~(S_IRUSR | S_IWUSR)) | search | (is_folder ? S_ISVTX : 0);
  if (folder_mode & (S_IWGRP | S_ISGID)) return S_IRGRP | S_IWGRP | (search & S_IXGRP);
  return 0;
}

void share_as_folder(int fd, const std::string& path, bool is_folder) {
  struct stat folder {
  }, made{};
  if (::stat(folder_of(path).c_str(), &folder) != 0 || ::fstat(fd, &made) != 0) return;
  // A setgid folder gives its group by itself; a group-writable one only through a chown.
  const bool group_folder = (folder.st_mode & S_IWGRP) && !(folder.st_mode & S_IWOTH);
  // An owner without privileges may hand a file only to a group it belongs to; the uid of -1
  // leaves the owner alone. The mode is read again because chown can clear bits.
  if (group_folder && made.st_gid != folder.st_gid && in_group(folder.st_gid) &&
      ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) == 0) {
    ::fstat(fd, &made);
  }
  // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
  const mode_t have = made.st_mode & 07777;
  // Set on the handle: the umask would take the group's write bit away again.
  const mode_t want = have | shared_mode_bits(folder.st_mode, is_folder);
  if (want != have) ::fchmod(fd, want);
}

std::string denied_advice(const std::string& path) {
  // Ownership does not hold root back, so this advice would not help it.
  if (::getuid() == 0) return "";
  const fs::path whole = absolute_path(path);
  if (const fs::path foreign = foreign_in_home(whole); !foreign.empty()) {
    return ": " + chown_advice(foreign);
  }
  struct stat info {};
  if (::lstat(whole.c_str(), &info) == 0 && info.st_uid != ::getuid()) {
    return ": it belongs to " + account_name(info.st_uid) + "; " +
           share_file_advice(info, whole.string());
  }
  // Reached when the path does not exist or is this account's own, so the folder's owner is the
  // next to ask. The s in g+ws makes new files take the folder's group.
  const fs::path folder = whole.parent_path();
  if (::stat(folder.c_str(), &info) == 0 && info.st_uid != ::getuid()) {
    const std::string owner = account_name(info.st_uid);
    return ": the folder " + folder.string() + " belongs to " + owner + "; " + owner +
           " can share it with a group of both accounts: chgrp GROUP " + folder.string() +
           "; chmod g+ws " + folder.string();
  }
  return "";
}

std::string read_only_text(int fd, const std::string& path) {
  const std::string account = account_name(::getuid());
  struct stat info {};
  // Asks the open handle, so the answer concerns the file actually opened.
  if (::fstat(fd, &info) != 0) return account + " may only read it";
  const fs::path whole = absolute_path(path);
  if (info.st_uid != ::getuid()) {
    const std::string start =
        "it belongs to " + account_name(info.st_uid) + ", and " + account + " may only read it; ";
    if (const fs::path foreign = foreign_in_home(whole); !foreign.empty()) {
      return start + "mend it with: sudo chown -R " + account + ": " + foreign.string();
    }
    return start + share_file_advice(info, whole.string());
  }
  if (!(info.st_mode & S_IWUSR)) {
    return account + " may only read it; mend it with: chmod u+w " + whole.string();
  }
  // This account owns the file and has its write bit, so the mode does not explain the refusal.
  return "it cannot be written (an immutable file or a read-only file system)";
}
