#include "BundledPlugin.h"

#include <filesystem>
#include <system_error>

#include "platform/ComponentModel.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Set by the build: the plug-in's file name, and its folder relative to the program's folder
// once installed and in the build folder.
constexpr const char* kPluginFile = ORV_PLUGIN_FILE;
constexpr const char* kInstalledPluginDir = ORV_INSTALLED_PLUGIN_DIR;
constexpr const char* kBuiltPluginDir = ORV_BUILT_PLUGIN_DIR;

fs::path programFolder() {
  std::error_code ec;
  const fs::path self = fs::canonical("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

std::string existing(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) ? fs::weakly_canonical(path, ec).string() : std::string();
}

}  // namespace

std::string bundledPlugin(bool installedOnly) {
  const fs::path folder = programFolder();
  if (folder.empty()) return {};
  if (std::string installed = existing(folder / kInstalledPluginDir / kPluginFile); !installed.empty()) return installed;
  return installedOnly ? std::string() : existing(folder / kBuiltPluginDir / kPluginFile);
}

void registerInstalledPluginWhenNoneIs() {
  if (!platform::com::registeredScripts().empty()) return;
  if (const std::string plugin = bundledPlugin(true); !plugin.empty()) platform::com::registerServer(plugin);
}

}  // namespace velmora
