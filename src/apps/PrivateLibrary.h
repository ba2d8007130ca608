#pragma once
// Where a program finds a library of its own (the plug-in, the structure module): in the private
// folder once installed, else in the build folder's lib/; both relative to the program itself.

#include <filesystem>
#include <system_error>
#include <vector>

namespace apps {

/// The places of `file`, installed first, then built (`installedDir` and `builtDir` relative to
/// the running program's folder). Empty when the program's own path cannot be read.
inline std::vector<std::filesystem::path> privateLibraryPlaces(const char* file, const char* installedDir,
                                                               const char* builtDir) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path folder = self.parent_path();
  return {(folder / installedDir / file).lexically_normal(), (folder / builtDir / file).lexically_normal()};
}

}  // namespace apps
