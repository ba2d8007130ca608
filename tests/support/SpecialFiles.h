#pragma once
// Files that are no regular files, made in a test's own folder (never a system path): a FIFO, a
// device node like /dev/zero, a socket; and a watchdog for steps that must not block.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace test {

/// Makes a FIFO; "" on success, else why not.
inline std::string makeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0666) != 0) return std::string("mkfifo failed: ") + std::strerror(errno);
  return {};
}

/// Makes a character device that reads endless zero bytes (as /dev/zero, 1:5); needs root.
/// "" on success, else the reason to skip.
inline std::string makeZeroDevice(const std::string& path) {
  if (::geteuid() != 0) return "making a device node (mknod) needs root";
  if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) != 0)
    return std::string("mknod failed: ") + std::strerror(errno);
  return {};
}

/// Makes a listening Unix socket at `path`; its descriptor, or -1.
inline int makeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// The file type bits of `path` (not followed), 0 when it is missing.
inline mode_t typeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

/// Ends the test program with SIGALRM when the scope lasts longer than `seconds`: a reader that
/// waits on a FIFO or reads an endless device fails the test instead of hanging it.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

}  // namespace test
