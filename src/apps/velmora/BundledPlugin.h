#pragma once
// The script plug-in that comes with this velmora: installed beside it, or built beside it in
// the build folder, so that the user need not know where it lies.

#include <string>

namespace velmora {

/// The plug-in library of this velmora's installation (`installedOnly`), or else the one of its
/// build folder. Empty when there is none.
std::string bundledPlugin(bool installedOnly = false);

/// On the first start of an installed velmora with no script registered: registers the
/// installed plug-in. @throw Error when its registration fails.
void registerInstalledPluginWhenNoneIs();

}  // namespace velmora
