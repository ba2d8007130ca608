#pragma once
// The host's first start: a data folder with example starter methods and a settings file that
// points at one, so that the script's dialog has something to work on at once.

#include <string>

namespace velmora {

/// Name of the mark, in the data folder, that the first start has been done.
inline constexpr const char* kFirstStartMarker = ".velmora-seeded";
/// The example starter methods, in the current project's method folder.
inline constexpr const char* kExampleMrmMethod = "Example MRM.dam";
inline constexpr const char* kExampleIdaMethod = "Example IDA.dam";

/// Seeds the data folder when its marker is missing: the example methods that are missing, and
/// a settings file when none exists. Existing files are never overwritten. @throw Error
void seedDataFolder();
/// Leaves the marker of the first start in the data folder. @throw Error
void markFirstStartDone();
/// seedDataFolder on the first start only, where an installed velmora also registers its
/// plug-in when no script is registered; a failure is told on standard error and retried on the
/// next start.
void seedDataFolderOnFirstStart();
/// The first start's registration of an installed plug-in alone, for a command that looks up a
/// registration before the host starts; a failure is left to the first start to tell.
void registerInstalledPluginOnFirstStart();

}  // namespace velmora
