#include "platform/PathNames.h"

#include "platform/ErrorTable.h"

namespace platform::detail {

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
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

}  // namespace platform::detail
