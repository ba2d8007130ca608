#pragma once
// The files a command reads or keeps (its starter method, the data folder's settings file,
// transformation table and registry files, a molfile), which no file it writes may replace: an
// output the user names is compared with them before anything is written. Both programs use it.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace apps {

/// One file a command may not write over.
struct ProtectedFile {
  std::string path;  ///< as the command knows it
  std::string what;  ///< what it is, for the message: "the starter method"
};

/// The files of the data folder: the plug-in's settings file and transformation table, and the
/// registry stand-in's root files. Computed from the environment alone, so that nothing is made
/// on the way; none when no data folder can be told (no home folder, a bad VELMORA_PROJECT).
std::vector<ProtectedFile> dataFolderFiles();

/// Protected files, each looked at once, against which outputs are compared.
class ProtectedFiles {
 public:
  explicit ProtectedFiles(std::vector<ProtectedFile> files);

  /// The protected file a write to `output` would land on, if any: the same device and inode
  /// where both exist (hard links, symbolic links, "./x/../s.dam"), else, where neither does, the
  /// same path once links, "." and ".." are resolved as far as it exists.
  std::optional<ProtectedFile> find(const std::string& output) const;

  /// The same with what `stat` of `output` said, taken beforehand: null where it failed.
  std::optional<ProtectedFile> find(const std::string& output, const struct stat* st) const;

 private:
  struct Entry {
    ProtectedFile file;
    std::optional<std::pair<dev_t, ino_t>> id;  // when it exists
    std::filesystem::path landing;              // when it does not
  };

  std::vector<Entry> m_entries;
};

}  // namespace apps
