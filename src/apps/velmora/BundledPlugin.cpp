#include "BundledPlugin.h"

#include <filesystem>
#include <system_error>

#include "apps/PrivateLibrary.h"
#include "platform/ComponentModel.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Set by the build: the plug-in's file name, and its folder relative to the program's folder
// once installed and in the build folder.
constexpr const char* kPluginFile = ORV_PLUGIN_FILE;
constexpr const char* kInstalledPluginDir = ORV_INSTALLED_PLUGIN_DIR;
constexpr const char* kBuiltPluginDir = ORV_BUILT_PLUGIN_DIR;

std::string existing(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) ? fs::weakly_canonical(path, ec).string() : std::string();
}

}  // namespace

std::string bundledPlugin(bool installedOnly) {
  const auto places = apps::privateLibraryPlaces(kPluginFile, kInstalledPluginDir, kBuiltPluginDir);
  for (std::size_t k = 0; k < places.size() && (k == 0 || !installedOnly); ++k)
    if (std::string found = existing(places[k]); !found.empty()) return found;
  return {};
}

void registerInstalledPluginWhenNoneIs() {
  if (!platform::com::registeredScripts().empty()) return;
  if (const std::string plugin = bundledPlugin(true); !plugin.empty()) platform::com::registerServer(plugin);
}

}  // namespace velmora
