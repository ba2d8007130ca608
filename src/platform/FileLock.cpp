#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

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

namespace {

// The folder locks this process holds, by folder. flock locks of two open descriptions of one
// folder exclude each other also within one process, so a thread that asked for a folder it holds
// would wait on itself forever: it shares its hold instead, and other threads wait here, as other
// processes wait in flock.
struct FolderHold {
  std::thread::id owner;
  int depth = 0;  ///< the owner's FileLocks on the folder
  int fd = -1;    ///< the descriptor that holds the flock
};
using FolderKey = std::pair<unsigned long long, unsigned long long>;

std::mutex& holdsMutex() {
  static std::mutex m;
  return m;
}
std::condition_variable& holdGone() {
  static std::condition_variable c;
  return c;
}
std::map<FolderKey, FolderHold>& holds() {
  static std::map<FolderKey, FolderHold> h;
  return h;
}

}  // namespace

std::unique_ptr<FileLock> FileLock::onFolder(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) throw makeError(Failure::PathFileAccess, "a folder name cannot hold a zero character");
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw fileError(errno, folder);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    throw fileError(e, folder);
  }
  std::unique_ptr<FileLock> lock(new FileLock());
  lock->m_dev = static_cast<unsigned long long>(st.st_dev);
  lock->m_ino = static_cast<unsigned long long>(st.st_ino);
  const FolderKey key{lock->m_dev, lock->m_ino};
  const auto self = std::this_thread::get_id();
  {
    std::unique_lock guard(holdsMutex());
    for (auto at = holds().find(key); at != holds().end(); at = holds().find(key)) {
      if (at->second.owner == self) {
        ++at->second.depth;
        ::close(fd);
        lock->m_onFolder = true;
        return lock;
      }
      holdGone().wait(guard);
    }
    holds()[key] = FolderHold{self, 1, fd};
  }
  // Other processes are waited for outside the mutex: this process's locks of other folders stay
  // free meanwhile.
  lock->m_fd = fd;
  try {
    lock->wait(folder);
  } catch (...) {
    std::lock_guard guard(holdsMutex());
    holds().erase(key);
    holdGone().notify_all();
    throw;
  }
  lock->m_fd = -1;
  lock->m_onFolder = true;
  return lock;
}

std::unique_ptr<FileLock> FileLock::turnOn(const std::string& folder) {
  try {
    return onFolder(folder);
  } catch (const Error& e) {
    if (e.number() == number(Failure::PathNotFound) || e.number() == number(Failure::PermissionDenied)) return nullptr;
    throw;
  }
}

std::unique_ptr<FileLock> FileLock::onFolderOf(const std::string& filePath) {
  // The folder of the file a save replaces: writers through a link and by the file's own name
  // take the same lock.
  const std::string saved = savedFileOf(filePath);
  const auto slash = saved.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : saved.substr(0, slash);
  try {
    return onFolder(folder);
  } catch (const Error& e) {
    if (e.number() == number(Failure::PathNotFound) || e.number() == number(Failure::FileNotFound))
      throw makeError(Failure::PathNotFound, filePath);
    throw;
  }
}

std::unique_ptr<FileLock> FileLock::turnOnFolderOf(const std::string& filePath) {
  try {
    return onFolderOf(filePath);
  } catch (const Error& e) {
    if (e.number() == number(Failure::PermissionDenied)) return nullptr;
    throw;
  }
}

namespace {

std::mutex& waitListenerMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const std::string&)>& waitListener() {
  static std::function<void(const std::string&)> l;
  return l;
}

}  // namespace

void setLockWaitListener(std::function<void(const std::string& shownPath)> listener) {
  std::lock_guard guard(waitListenerMutex());
  waitListener() = std::move(listener);
}

void FileLock::wait(const std::string& shownPath) {
  // Taken at once where nobody holds it; otherwise the wait is told first, as it may be long.
  if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return;
  if (errno == EWOULDBLOCK) {
    std::function<void(const std::string&)> listener;
    {
      std::lock_guard guard(waitListenerMutex());
      listener = waitListener();
    }
    if (listener) listener(shownPath);
  }
  while (::flock(m_fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(m_fd);
    m_fd = -1;
    throw fileError(e, shownPath);
  }
}

FileLock::~FileLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing gives up the lock
  if (!m_onFolder) return;
  std::lock_guard guard(holdsMutex());
  const auto at = holds().find(FolderKey{m_dev, m_ino});
  if (at == holds().end() || --at->second.depth > 0) return;
  ::close(at->second.fd);
  holds().erase(at);
  holdGone().notify_all();
}

}  // namespace platform
