#include "platform/VelmoraHome.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ErrorTable.h"

namespace platform {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

/// The user's home folder from the user database ("" when there is none).
std::string databaseHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return {};
  return found->pw_dir;
}

/// True when the group's only member (if any) is the user: a private group, as Debian makes one
/// per user, whose write bit gives nobody else a way in.
bool isPrivateGroup(gid_t gid) {
  if (gid != ::getegid()) return false;
  long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct group entry {};
  struct group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  long pwSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> pwBuffer(pwSize > 0 ? static_cast<std::size_t>(pwSize) : 16384);
  struct passwd user {};
  struct passwd* me = nullptr;
  if (::getpwuid_r(::geteuid(), &user, pwBuffer.data(), pwBuffer.size(), &me) != 0 || !me) return false;
  for (char** member = found->gr_mem; member && *member; ++member)
    if (std::strcmp(*member, me->pw_name) != 0) return false;
  return true;
}

bool ownedByUserOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

[[noreturn]] void refuse(const std::string& folder, const std::string& why) {
  throw makeError(Failure::PermissionDenied, "the folder " + folder + " " + why +
                                                 "; the data folder and its registry must be the user's own");
}

void check(std::string folder, bool stickyIsSafe) {
  // Without its trailing "/", so that lstat sees a symbolic link as a link.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return;  // missing: made by the caller
  if (S_ISLNK(st.st_mode)) {
    if (!ownedByUserOrRoot(st)) refuse(folder, "is a symbolic link that another user made");
    if (::stat(folder.c_str(), &st) != 0) return;
  }
  if (!ownedByUserOrRoot(st)) refuse(folder, "belongs to another user");
  if (stickyIsSafe && (st.st_mode & S_ISVTX)) return;
  if (st.st_mode & S_IWOTH) refuse(folder, "can be written by every user");
  if ((st.st_mode & S_IWGRP) && !isPrivateGroup(st.st_gid)) refuse(folder, "can be written by other users of its group");
}

}  // namespace

std::string velmoraHome() {
  if (auto home = env("VELMORA_HOME"); !home.empty()) return withSlash(home);
  if (auto data = env("XDG_DATA_HOME"); !data.empty()) return withSlash(data) + "velmora/";
  auto home = env("HOME");
  // Never a shared folder such as /tmp: another user could make the data folder there first.
  if (home.empty()) home = databaseHome();
  if (home.empty())
    throw makeError(Failure::PathNotFound, "no home folder for the data folder: set VELMORA_HOME or HOME");
  return withSlash(home) + ".local/share/velmora/";
}

void requirePrivateFolder(const std::string& folder) { check(folder, false); }

bool othersMayAddTo(const struct stat& folder) {
  if (folder.st_mode & (S_ISVTX | S_IWOTH)) return true;
  return (folder.st_mode & S_IWGRP) && !isPrivateGroup(folder.st_gid);
}

void requireSafeParentFolder(const std::string& folder) { check(folder, true); }

}  // namespace platform
