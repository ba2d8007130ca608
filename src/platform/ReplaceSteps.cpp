#include "platform/ReplaceSteps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/VelmoraHome.h"

namespace platform::detail {

int writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "no regular file";
}

Error notRegular(const std::string& path, mode_t mode) {
  return makeError(Failure::PathFileAccess, path + " is " + kindOf(mode) + ", not a regular file");
}

namespace {

/// Refuses to follow the link `link` (what lstat said of it: `linkStat`) when another user could
/// have planted it: in a folder others may add names to, only a link of the user or of the
/// folder's owner is followed (the kernel's protected_symlinks rule). Returns whether its folder
/// is such a folder.
bool requireTrustedLink(const std::string& link, const struct stat& linkStat, uid_t euid) {
  struct stat folder {};
  if (::stat(folderOf(link).c_str(), &folder) != 0) throw fileError(errno, link);
  if (!othersMayAddTo(folder)) return false;
  if (linkStat.st_uid != euid && linkStat.st_uid != folder.st_uid)
    throw makeError(Failure::PermissionDenied, link + " is a symbolic link that another user made in a folder others may write to; a save never follows it");
  return true;
}

}  // namespace

std::string followedLink(const std::string& path, const struct stat& linkStat) {
  constexpr int kMaxLinks = 40;  // as the system follows at most
  const uid_t euid = ::geteuid();
  bool shared = false;
  std::string link = path;
  struct stat st = linkStat;
  bool exists = true;
  for (int hop = 0; S_ISLNK(st.st_mode); ++hop) {
    if (hop == kMaxLinks) throw fileError(ELOOP, path);
    shared = requireTrustedLink(link, st, euid) || shared;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), to.data(), to.size());
    if (n < 0) throw fileError(errno, path);
    to.resize(static_cast<std::size_t>(n));
    link = to.starts_with('/') ? to : joined(folderOf(link), to);
    if (::lstat(link.c_str(), &st) != 0) {
      if (errno != ENOENT) throw fileError(errno, path);
      exists = false;  // a link to a file not made yet: the save makes it
      break;
    }
  }
  // A link that others could have changed never leads to another user's file, whoever made it.
  if (shared && exists && st.st_uid != euid)
    throw makeError(Failure::PermissionDenied, path + " is a symbolic link to another user's file in a folder others may write to; a save never follows it");
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

ReplaceTarget replaceTarget(const std::string& path) {
  requireWholeName(path);
  if (path.empty()) throw fileError(ENOENT, path);
  // Replace what a symbolic link points to, not the link itself. A batch saves hundreds of files,
  // so what one lstat tells is not asked again.
  ReplaceTarget target{path};
  struct stat st {};
  int found = ::lstat(path.c_str(), &st);
  if (found == 0 && S_ISLNK(st.st_mode)) {
    target.path = followedLink(path, st);
    found = ::stat(target.path.c_str(), &st);
  }
  if (found != 0) {
    if (errno != ENOENT) throw fileError(errno, path);
    return target;
  }
  // A device, FIFO, socket or folder stays what it is: only a regular file is replaced.
  if (!S_ISREG(st.st_mode)) throw notRegular(path, st.st_mode);
  // A file the user made read-only stays as it is, as it would for an in-place write.
  if (::access(target.path.c_str(), W_OK) != 0) throw fileError(errno, path);
  target.exists = true;
  target.mode = st.st_mode & 07777;
  target.uid = st.st_uid;
  target.gid = st.st_gid;
  target.dev = st.st_dev;
  target.ino = st.st_ino;
  target.size = st.st_size;
  target.time = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return target;
}

std::string temporaryPath(const std::string& target) {
  return joined(folderOf(target), companionName(nameOf(target), kTempSuffix));
}

int writeTemporary(std::string& temp, const ReplaceTarget& target, std::string_view bytes, const std::string& path,
                   long& euid, bool lock) {
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw fileError(errno, path);
  if (lock) (void)::flock(fd, LOCK_EX | LOCK_NB);
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw fileError(e, path);
  };
  mode_t mode;
  if (target.exists) {
    mode = target.mode;
    // Keep the owner when allowed (as root); otherwise the file becomes the writer's.
    if (euid < 0) euid = static_cast<long>(::geteuid());
    if (euid == 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd, target.uid, target.gid);
    }
  } else {
    // A new file gets the permissions any created file gets: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) fail(errno);
  if (const int e = writeAll(fd, bytes)) fail(e);
  return fd;
}

// The hold is a shared record lock on the folder itself: nothing is made beside the user's files,
// and several batches may hold one folder. Open-file-description locks, unlike classic record
// locks, are not given up when the process closes another descriptor of the folder (a listing or
// a flush does) and are seen by the process's own cleanup. flock stays free for the run's turn on
// the folder (FileLock::onFolder), which does not meet these locks.
int holdFolderForBatch(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  struct flock hold {};
  hold.l_type = F_RDLCK;
  hold.l_whence = SEEK_SET;
  if (::fcntl(dir, F_OFD_SETLK, &hold) != 0) {
    ::close(dir);
    return -1;
  }
  return dir;
}

// A probe reports only the locks of other open file descriptions: through a new descriptor it
// sees every batch, through a batch's hold every batch but that one.
bool folderHeldByBatch(const std::string& folder, int ownHold) {
  const int dir = ownHold >= 0 ? ownHold : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool held = ::fcntl(dir, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  if (dir != ownHold) ::close(dir);
  return held;
}

void flushFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace platform::detail
