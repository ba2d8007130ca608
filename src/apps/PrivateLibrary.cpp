#include "apps/PrivateLibrary.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/Error.h"
#include "platform/ErrorTable.h"

namespace apps {

std::vector<std::filesystem::path> privateLibraryPlaces(const char* file, const char* installedDir,
                                                        const char* builtDir) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path folder = self.parent_path();
  return {(folder / installedDir / file).lexically_normal(), (folder / builtDir / file).lexically_normal()};
}

void* privateModuleEntry(const char* file, const char* installedDir, const char* builtDir, const char* symbol,
                         const std::string& need) {
  const auto fail = [&](const std::string& what) {
    return platform::Error(platform::number(platform::Failure::FileNotFound),
                           need + " " + std::string(file) + ", which " + what);
  };
  std::error_code ec;
  std::filesystem::path path;
  std::string looked;
  for (const auto& place : privateLibraryPlaces(file, installedDir, builtDir)) {
    if (std::filesystem::is_regular_file(place, ec)) {
      path = place;
      break;
    }
    looked += (looked.empty() ? "" : " and ") + place.string();
  }
  if (path.empty()) throw fail("is not installed (looked for " + looked + ")");
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) throw fail("could not be loaded: " + std::string(::dlerror()));
  void* entry = ::dlsym(module, symbol);
  if (!entry) throw fail("at " + path.string() + " offers no " + symbol);
  return entry;
}

}  // namespace apps
