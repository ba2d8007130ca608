#include "apps/ProtectedFiles.h"

#include <system_error>

#include "host/sim/DataFolders.h"
#include "platform/Error.h"
#include "platform/RegistryStore.h"
#include "platform/RegistryTransaction.h"
#include "platform/VelmoraHome.h"
#include "settings/MProcPrefs.h"

namespace apps {
namespace {

// Where a write to `path` lands: links, "." and ".." resolved as far as the path exists.
std::filesystem::path landingPath(const std::string& path) {
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  if (ec) return std::filesystem::absolute(std::filesystem::path(path), ec).lexically_normal();
  return real;
}

}  // namespace

std::vector<ProtectedFile> dataFolderFiles() {
  std::vector<ProtectedFile> files;
  try {
    const std::string home = platform::velmoraHome();
    const std::string base = orvalis::BaseFolderOf(home + "Projects/" + host::sim::currentProject() + "/", home);
    files.push_back({base + orvalis::kSettingsFileName, "the settings file"});
    files.push_back({base + orvalis::kTransformationsFileName, "the transformation table"});
    using platform::registry::Root;
    for (const Root root : {Root::ClassesRoot, Root::CurrentUser, Root::LocalMachine}) {
      const std::string file = platform::registry::rootFilePath(home + "registry", root);
      files.push_back({file, "the registry file of " + platform::registry::rootName(root)});
      // Its lock, beside it: replaced, it would no longer keep two writers apart.
      files.push_back({file + ".lock", "the registry lock of " + platform::registry::rootName(root)});
    }
  } catch (const platform::Error&) {
  }
  return files;
}

ProtectedFiles::ProtectedFiles(std::vector<ProtectedFile> files) {
  for (auto& file : files) {
    if (file.path.empty()) continue;
    Entry entry{std::move(file), {}, {}};
    struct stat st {};
    if (::stat(entry.file.path.c_str(), &st) == 0)
      entry.id = std::pair{st.st_dev, st.st_ino};
    else
      entry.landing = landingPath(entry.file.path);
    m_entries.push_back(std::move(entry));
  }
}

std::optional<ProtectedFile> ProtectedFiles::find(const std::string& output) const {
  struct stat st {};
  return find(output, ::stat(output.c_str(), &st) == 0 ? &st : nullptr);
}

std::optional<ProtectedFile> ProtectedFiles::find(const std::string& output, const struct stat* st) const {
  if (st) {
    for (const auto& e : m_entries)
      if (e.id && e.id->first == st->st_dev && e.id->second == st->st_ino) return e.file;
    return std::nullopt;
  }
  // A missing output can only be a missing protected file of the same last name: the folders are
  // resolved only then, so that a run of many methods costs one look at each.
  const std::filesystem::path name = std::filesystem::path(output).filename();
  for (const auto& e : m_entries) {
    if (e.id) continue;
    if (name != "." && name != ".." && !name.empty() && name != e.landing.filename()) continue;
    if (landingPath(output) == e.landing) return e.file;
  }
  return std::nullopt;
}

}  // namespace apps
