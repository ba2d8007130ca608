#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrorTable.h"
#include "platform/FileIO.h"

namespace platform {

FileLock::FileLock(const std::string& lockPath) {
  if (lockPath.find('\0') != std::string::npos) throw makeError(Failure::PathFileAccess, "a lock file name cannot hold a zero character");
  m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (m_fd < 0) {
    const int e = errno;
    if (e == ELOOP) throw makeError(Failure::PathFileAccess, lockPath + " is a symbolic link; a lock file is never followed");
    throw fileError(e, lockPath);
  }
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) {
    const int e = errno;
    ::close(m_fd);
    throw fileError(e, lockPath);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(m_fd);
    throw makeError(Failure::PathFileAccess, lockPath + " is not a regular file; it cannot serve as a lock file");
  }
  wait(lockPath);
}

std::unique_ptr<FileLock> FileLock::onFolder(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) throw makeError(Failure::PathFileAccess, "a folder name cannot hold a zero character");
  std::unique_ptr<FileLock> lock(new FileLock());
  lock->m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  if (lock->m_fd < 0) throw fileError(errno, folder);
  lock->wait(folder);
  return lock;
}

void FileLock::wait(const std::string& shownPath) {
  while (::flock(m_fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(m_fd);
    m_fd = -1;
    throw fileError(e, shownPath);
  }
}

FileLock::~FileLock() {
  if (m_fd >= 0) ::close(m_fd);
}  // closing gives up the lock

std::string FileLock::pathFor(const std::string& filePath) {
  const auto slash = filePath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
  return folder + companionName(name, ".lock");
}

}  // namespace platform
