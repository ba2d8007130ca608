#include "platform/PathLook.h"

#include <climits>
#include <unistd.h>

namespace platform {

const std::size_t kPathLimit = PATH_MAX - 1;

PathLook LookAtPath(const std::string& path) {
  PathLook look;
  if (::lstat(path.c_str(), &look.landing) != 0) return look;  // nor would stat succeed
  look.link = S_ISLNK(look.landing.st_mode);
  look.resolves = !look.link || ::stat(path.c_str(), &look.landing) == 0;
  return look;
}

std::vector<PathLook> LookAtPaths(const std::vector<std::string>& paths) {
  std::vector<PathLook> looks;
  looks.reserve(paths.size());
  for (const auto& path : paths) looks.push_back(LookAtPath(path));
  return looks;
}

std::size_t fileNameLimit(const std::string& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
}

}  // namespace platform
