#include "platform/FileParts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrorTable.h"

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

void requireWholeName(const std::string& path) {
  const auto zero = path.find('\0');
  if (zero == std::string::npos) return;
  std::string shown = path;
  for (auto at = zero; at != std::string::npos; at = shown.find('\0', at + 2)) shown.replace(at, 1, "\\0");
  throw makeError(Failure::PathFileAccess, "a file name cannot hold a zero character: " + shown);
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
  if (S_ISDIR(mode)) return fileError(EISDIR, path);
  return makeError(Failure::PathFileAccess, path + " is " + kindOf(mode) + ", not a regular file");
}

}  // namespace platform::detail
