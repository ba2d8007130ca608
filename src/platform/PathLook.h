#pragma once
// One look at a path a run will write: what the launch's checks (the starter kept, the place
// free, no file of the run's own replaced) all need of it, so that a run of thousands of
// methods costs one system call per method.

#include <sys/stat.h>

#include <string>
#include <vector>

namespace orvalis {

/// What `lstat` (and `stat`, for a symbolic link) said of a path.
struct PathLook {
  bool link = false;      ///< a symbolic link
  bool resolves = false;  ///< what a write would land on exists (`stat` succeeded)
  struct stat landing {};  ///< of that, when it resolves
};

inline PathLook LookAtPath(const std::string& path) {
  PathLook look;
  if (::lstat(path.c_str(), &look.landing) != 0) return look;  // nor would stat succeed
  look.link = S_ISLNK(look.landing.st_mode);
  look.resolves = !look.link || ::stat(path.c_str(), &look.landing) == 0;
  return look;
}

inline std::vector<PathLook> LookAtPaths(const std::vector<std::string>& paths) {
  std::vector<PathLook> looks;
  looks.reserve(paths.size());
  for (const auto& path : paths) looks.push_back(LookAtPath(path));
  return looks;
}

}  // namespace orvalis
