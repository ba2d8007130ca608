#include "host/sim/DataFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ErrorTable.h"
#include "platform/VelmoraHome.h"

namespace host::sim {
namespace {

// A name that stays one folder below its parent.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// "a/b" below a folder; no absolute paths and no ".." so that nothing escapes the project.
std::string checkedSubFolder(const std::string& subFolder) {
  if (subFolder.empty()) return {};
  if (subFolder.front() == '/') throw platform::makeError(platform::Failure::InvalidArgument, "sub-folder " + subFolder);
  std::string out;
  std::size_t start = 0;
  while (start <= subFolder.size()) {
    const std::size_t end = std::min(subFolder.find('/', start), subFolder.size());
    const std::string part = subFolder.substr(start, end - start);
    if (!part.empty()) {
      if (!isPlainName(part)) throw platform::makeError(platform::Failure::InvalidArgument, "sub-folder " + subFolder);
      out += part + "/";
    }
    start = end + 1;
  }
  return out;
}

std::string ensureFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw platform::fileError(ec, path);
  if (!std::filesystem::is_directory(path, ec)) throw platform::makeError(platform::Failure::PathFileAccess, path);
  return path;
}

std::string projectFolder() {
  const std::string home = platform::velmoraHome();
  // Methods and the plug-in's files are written below it: no other user may put links there.
  platform::requirePrivateFolder(home);
  return home + "Projects/" + currentProject() + "/";
}

}  // namespace

std::string currentProject() {
  const char* env = std::getenv("VELMORA_PROJECT");
  if (!env || !*env) return kDefaultProject;
  const std::string name = env;
  if (!isPlainName(name)) throw platform::makeError(platform::Failure::InvalidArgument, "project name " + name);
  return name;
}

std::string DataFolders::GetProjectPath(const std::string& subFolder) {
  const std::string project = projectFolder();
  ensureFolder(project + kMethodFolderName + "/");
  return ensureFolder(project + checkedSubFolder(subFolder));
}

std::string DataFolders::GetMethodBrowsePath(const std::string& subFolder) {
  const std::string methods = projectFolder() + kMethodFolderName + "/";
  ensureFolder(methods);
  return ensureFolder(methods + checkedSubFolder(subFolder));
}

}  // namespace host::sim
