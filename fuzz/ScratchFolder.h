#pragma once
// The folder a fuzz target writes its inputs into: in memory where the machine has /dev/shm, made
// on first use, and removed with everything in it when the target ends (libFuzzer ends with exit,
// which runs the remover); a crash leaves it beside the finding.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

/// The scratch folder of the target `name` (no "/" at its end). Aborts when none can be made.
inline const std::string& scratchFolder(const std::string& name) {
  struct Folder {
    std::string path;
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder{[&name] {
    std::error_code ec;
    std::string pattern = (std::filesystem::is_directory("/dev/shm", ec) ? std::string("/dev/shm") : std::string("/tmp")) +
                          "/orv-fuzz-" + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }()};
  return folder.path;
}

}  // namespace fuzz
