#pragma once
// The host's data folders: the current project and its method folder.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentModel.h"

namespace host {

inline constexpr const char* kDataFolderServiceProgId = "Velmora.DataFolderService";

class DataFolderService : public virtual platform::com::Object {
 public:
  /// The current project's folder (a path that contains "Projects"); subFolder is always "".
  virtual std::string GetProjectPath(const std::string& subFolder) = 0;
  /// The folder of the project's acquisition methods; subFolder is always "".
  virtual std::string GetMethodBrowsePath(const std::string& subFolder) = 0;
};

}  // namespace host
