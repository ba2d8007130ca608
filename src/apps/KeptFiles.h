#pragma once
// The files a command reads or keeps (its starter method, the data folder's settings file,
// transformation table and registry files, a molfile), which no file it writes may replace: an
// output the user names is compared with them before anything is written. Both programs use it.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/sim/DataFolders.h"
#include "platform/Error.h"
#include "platform/RegistryStore.h"
#include "platform/RegistryTransaction.h"
#include "platform/VelmoraHome.h"
#include "settings/MProcPrefs.h"

namespace apps {

/// One file a command may not write over.
struct KeptFile {
  std::string path;  ///< as the command knows it
  std::string what;  ///< what it is, for the message: "the starter method"
};

/// The files of the data folder: the plug-in's settings file and transformation table, and the
/// registry stand-in's root files. Computed from the environment alone, so that nothing is made
/// on the way; none when no data folder can be told (no home folder, a bad VELMORA_PROJECT).
inline std::vector<KeptFile> dataFolderFiles() {
  std::vector<KeptFile> files;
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

/// Kept files, each looked at once, against which outputs are compared.
class KeptFiles {
 public:
  explicit KeptFiles(std::vector<KeptFile> files) {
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

  /// The kept file a write to `output` would land on, if any: the same device and inode where
  /// both exist (hard links, symbolic links, "./x/../s.dam"), else, where neither does, the same
  /// path once links, "." and ".." are resolved as far as it exists.
  std::optional<KeptFile> find(const std::string& output) const {
    struct stat st {};
    return find(output, ::stat(output.c_str(), &st) == 0 ? &st : nullptr);
  }

  /// The same with what `stat` of `output` said, taken beforehand: null where it failed.
  std::optional<KeptFile> find(const std::string& output, const struct stat* st) const {
    if (st) {
      for (const auto& e : m_entries)
        if (e.id && e.id->first == st->st_dev && e.id->second == st->st_ino) return e.file;
      return std::nullopt;
    }
    // A missing output can only be a missing kept file of the same last name: the folders are
    // resolved only then, so that a run of many methods costs one look at each.
    const std::filesystem::path name = std::filesystem::path(output).filename();
    for (const auto& e : m_entries) {
      if (e.id) continue;
      if (name != "." && name != ".." && !name.empty() && name != e.landing.filename()) continue;
      if (landingPath(output) == e.landing) return e.file;
    }
    return std::nullopt;
  }

 private:
  struct Entry {
    KeptFile file;
    std::optional<std::pair<dev_t, ino_t>> id;  // when it exists
    std::filesystem::path landing;              // when it does not
  };

  // Where a write to `path` lands: links, "." and ".." resolved as far as the path exists.
  static std::filesystem::path landingPath(const std::string& path) {
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec) return std::filesystem::absolute(std::filesystem::path(path), ec).lexically_normal();
    return real;
  }

  std::vector<Entry> m_entries;
};

}  // namespace apps
