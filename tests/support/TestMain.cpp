// The main of every test program: it runs with a HOME and XDG folders of its own, made fresh and
// removed at the end, so that what a test or a program it starts keeps in the user's folders
// (Qt's file-dialog history in ~/.config, OpenMS's ~/.OpenMS) never reaches the user's own.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

/// The folder, made for this process; the empty path when it could not be made.
fs::path makeHome() {
  std::string pattern = (fs::temp_directory_path() / "orv-home-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  // Readable by all: some steps run as another user and read what the test prepared here.
  ::chmod(pattern.c_str(), 0755);
  return pattern;
}

bool setFolder(const char* variable, const fs::path& folder, fs::perms perms) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return false;
  fs::permissions(folder, perms, ec);
  return ::setenv(variable, folder.c_str(), 1) == 0;
}

void removeHome(const fs::path& home) {
  std::error_code ec;
  // Give back any permissions a test took away, so that removal succeeds.
  for (auto it = fs::recursive_directory_iterator(home, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(home, ec);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path home = makeHome();
  const auto shared = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
  if (home.empty() || ::setenv("HOME", home.c_str(), 1) != 0 ||
      !setFolder("XDG_CONFIG_HOME", home / ".config", shared) || !setFolder("XDG_DATA_HOME", home / ".local/share", shared) ||
      !setFolder("XDG_STATE_HOME", home / ".local/state", shared) || !setFolder("XDG_CACHE_HOME", home / ".cache", shared) ||
      !setFolder("XDG_RUNTIME_DIR", home / ".runtime", fs::perms::owner_all)) {
    std::fprintf(stderr, "cannot make a home folder of the test's own under %s\n", fs::temp_directory_path().c_str());
    return 2;
  }
  // The windows of the tests are drawn offscreen unless the caller asks for a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  removeHome(home);
  return result;
}
