#pragma once
// One look at a path a run will write: what the launch's checks (the starter kept, the place
// free, no file of the run's own replaced) all need of it, so that a run of thousands of
// methods costs one system call per method.

#include <sys/stat.h>

#include <string>
#include <vector>

namespace platform {

/// What `lstat` (and `stat`, for a symbolic link) said of a path.
struct PathLook {
  bool link = false;      ///< a symbolic link
  bool resolves = false;  ///< what a write would land on exists (`stat` succeeded)
  struct stat landing {};  ///< of that, when it resolves
};

/// One look at `path`; a path that cannot be looked at neither is a link nor resolves.
PathLook LookAtPath(const std::string& path);

/// One look at each of `paths`, in their order.
std::vector<PathLook> LookAtPaths(const std::vector<std::string>& paths);

/// The longest name of a file in `folder` ("" for the current one) the file system takes; its
/// usual 255 when it cannot tell.
std::size_t fileNameLimit(const std::string& folder);

/// The longest path the system takes, its terminating zero byte not counted.
extern const std::size_t kPathLimit;

}  // namespace platform
