#pragma once
// The host's "Velmora.DataFolderService": the current project's folders under the data folder.
//
// The project is "Default" unless VELMORA_PROJECT names another. Its folder is
// velmoraHome() + "Projects/" + project + "/", its methods lie in "Acquisition Methods/" below it.
// The first call creates whatever of the data folder, "Projects", the project and its method
// folder is missing. Every path ends with "/".

#include <string>

#include "host/DataFolderService.h"

namespace host::sim {

/// Name of the project used when VELMORA_PROJECT is not set.
inline constexpr const char* kDefaultProject = "Default";
/// Folder of a project's acquisition methods.
inline constexpr const char* kMethodFolderName = "Acquisition Methods";

/// The current project's name. @throw Error 5 when VELMORA_PROJECT is not a plain folder name.
std::string currentProject();

class DataFolders final : public host::DataFolderService {
 public:
  /// The project folder, or `subFolder` (a relative path without "..") inside it.
  /// @throw Error 5 for an unusable name; the platform's file failures when a folder cannot be made.
  std::string GetProjectPath(const std::string& subFolder) override;
  /// The project's method folder, or `subFolder` inside it; as GetProjectPath.
  std::string GetMethodBrowsePath(const std::string& subFolder) override;
};

}  // namespace host::sim
