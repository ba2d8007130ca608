#include "apps/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "apps/StandardStream.h"
#include "platform/DescriptorStream.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"

namespace apps {

OutputDestination outputDestinationOf(const std::string& path) {
  if (apps::isStandardStream(path)) return OutputDestination::StandardOutput;
  // A link another user planted leads nowhere, a device neither.
  (void)platform::savedFileOf(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return OutputDestination::File;
  // Through standard output, so that no "wrote" line lands in the output and an append (>>) stays one.
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino)
    return OutputDestination::StandardOutput;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return OutputDestination::Stream;
  return OutputDestination::File;
}

// A FIFO or device cannot take a temporary renamed over it, and a stream is never left half a
// file: the bytes go straight in. A regular file put there since it was looked at is replaced whole.
void writeToStream(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw platform::fileError(errno, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    platform::replaceFileAtomically(path, bytes);
    return;
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      throw platform::fileError(e, path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) throw platform::fileError(errno, path);
}

void writeToStream(const std::string& path, const std::function<void(std::ostream&)>& write) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw platform::fileError(errno, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    platform::replaceFileAtomically(path, write);
    return;
  }
  int e = 0;
  try {
    platform::DescriptorStream out(fd);
    write(out);
    out.flush();
    e = out.error();
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR && e == 0) e = errno;
  if (e != 0) throw platform::fileError(e, path);
}

}  // namespace apps
