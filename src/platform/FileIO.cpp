#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/ErrorTable.h"

namespace platform {
namespace {

/// Closes a descriptor when it goes out of scope (failure paths), unless released.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  /// Closes now and reports the errno of a failed close (0 on success).
  int close() {
    int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int m_fd;
};

/// Writes every byte; the errno of the failure, or 0.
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

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// A name holding a zero byte would reach the system cut short at it and name another file
/// (a read, append, delete or replace of that one); it is refused as "Path/File access error".
void requireWholeName(const std::string& path) {
  const auto zero = path.find('\0');
  if (zero == std::string::npos) return;
  std::string shown = path;
  for (auto at = zero; at != std::string::npos; at = shown.find('\0', at + 2)) shown.replace(at, 1, "\\0");
  throw makeError(Failure::PathFileAccess, "a file name cannot hold a zero character: " + shown);
}

/// Opens a file for reading; a folder is refused as "Path/File access error".
int openForReading(const std::string& path, struct stat& st) {
  requireWholeName(path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fileError(errno, path);
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    throw fileError(e, path);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw fileError(EISDIR, path);
  }
  return fd;
}

}  // namespace

std::string readWholeFile(const std::string& path) {
  struct stat st {};
  Descriptor fd(openForReading(path, st));
  std::string bytes;
  // One read of the whole length; the loop only covers short reads and files that grow.
  bytes.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
  std::size_t used = 0;
  char probe[4096];
  for (;;) {
    bool full = used == bytes.size();
    char* into = full ? probe : bytes.data() + used;
    std::size_t room = full ? sizeof probe : bytes.size() - used;
    ssize_t n = ::read(fd.get(), into, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fileError(errno, path);
    }
    if (n == 0) break;
    if (full) bytes.append(probe, static_cast<std::size_t>(n));
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

std::uintmax_t fileLength(const std::string& path) {
  requireWholeName(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw fileError(errno, path);
  if (S_ISDIR(st.st_mode)) throw fileError(EISDIR, path);
  return static_cast<std::uintmax_t>(st.st_size);
}

void appendToFile(const std::string& path, std::string_view bytes) {
  requireWholeName(path);
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw fileError(errno, path);
  if (int e = writeAll(fd.get(), bytes)) throw fileError(e, path);
  if (int e = fd.close()) throw fileError(e, path);
}

void deleteFile(const std::string& path) {
  requireWholeName(path);
  if (::unlink(path.c_str()) != 0) throw fileError(errno, path);
}

void replaceFileAtomically(const std::string& path, std::string_view bytes) {
  requireWholeName(path);
  if (path.empty()) throw fileError(ENOENT, path);
  // Replace what a symbolic link points to, not the link itself.
  std::string target = path;
  struct stat st {};
  bool exists = false;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target = resolved;
  }
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw fileError(EISDIR, path);
    // A file the user made read-only stays as it is, as it would for an in-place write.
    if (::access(target.c_str(), W_OK) != 0) throw fileError(errno, path);
    exists = true;
  } else if (errno != ENOENT) {
    throw fileError(errno, path);
  }

  std::string temp = folderOf(target) + "/." + nameOf(target) + ".XXXXXX";
  Descriptor fd(::mkstemp(temp.data()));
  if (fd.get() < 0) throw fileError(errno, path);

  auto fail = [&](int e) {
    if (fd.get() >= 0) fd.close();
    ::unlink(temp.c_str());
    throw fileError(e, path);
  };

  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    // Keep the owner when allowed (as root); otherwise the file becomes the writer's.
    if (::geteuid() == 0) {
      [[maybe_unused]] int ignored = ::fchown(fd.get(), st.st_uid, st.st_gid);
    }
  } else {
    // A new file gets the permissions any created file gets: 0666 less the umask.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd.get(), mode) != 0) fail(errno);
  if (int e = writeAll(fd.get(), bytes)) fail(e);
  if (::fsync(fd.get()) != 0) fail(errno);
  if (int e = fd.close()) fail(e);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno);

  // The rename is done; a failed flush of the folder cannot undo it, so it is not reported.
  int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace platform
