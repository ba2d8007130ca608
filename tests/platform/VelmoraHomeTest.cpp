#include "platform/VelmoraHome.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/RegistryStore.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::registry::REG_SZ;
using platform::registry::Root;
using platform::registry::Store;

/// Environment variables unset for the scope, and put back after.
class UnsetVariables {
 public:
  UnsetVariables(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      m_saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
      ::unsetenv(n);
    }
  }
  ~UnsetVariables() {
    for (const auto& [name, value] : m_saved)
      if (value) ::setenv(name, value->c_str(), 1);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

std::string failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::Error& e) {
    return std::to_string(e.number()) + " " + e.description();
  }
  return {};
}

TEST(VelmoraHome, WithoutHomeTheUserDatabaseNamesTheHomeFolderNeverTmp) {
  UnsetVariables unset{"VELMORA_HOME", "XDG_DATA_HOME", "HOME"};
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(platform::velmoraHome(), std::string(me->pw_dir) + (std::string(me->pw_dir) == "/" ? "" : "/") +
                                         ".local/share/velmora/");
}

TEST(VelmoraHome, AStoreFolderOthersCanChangeIsRefusedNamingIt) {
  test::TempFolder dir;
  const std::string registry = dir.file("registry");
  fs::create_directories(registry);
  const Store store(registry);
  Store writer(registry);
  const auto set = [&] { writer.setValue(Root::CurrentUser, "Software\\T", "v", {REG_SZ, std::string("x\0", 2)}); };
  const auto get = [&] { (void)store.queryValue(Root::CurrentUser, "Software\\T", "v"); };

  struct Case {
    const char* name;
    const std::string& folder;
    mode_t mode;
    bool otherOwner;
    bool refused;
  };
  const Case cases[] = {
      {"writable by every user", registry, 0777, false, true},
      {"sticky but writable by every user", registry, 01777, false, true},
      {"another user's", registry, 0700, true, true},
      {"its data folder writable by every user", dir.path(), 0777, false, true},
      {"its data folder sticky, as /tmp", dir.path(), 01777, false, false},
      {"the user's own", registry, 0700, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherOwner && ::geteuid() != 0) continue;  // only root can give a folder away
    ::chmod(c.folder.c_str(), c.mode);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(c.folder.c_str(), 65534, 65534), 0);
    }
    const std::string setFailure = failureOf(set), getFailure = failureOf(get);
    if (c.refused) {
      EXPECT_EQ(setFailure.rfind("70 ", 0), 0u) << setFailure;
      EXPECT_NE(setFailure.find(c.folder), std::string::npos) << setFailure;
      EXPECT_EQ(getFailure, setFailure);
    } else {
      EXPECT_EQ(setFailure, "");
      EXPECT_EQ(getFailure, "");
    }
    ::chmod(c.folder.c_str(), 0700);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(c.folder.c_str(), ::geteuid(), ::getegid()), 0);
    }
  }
}

TEST(VelmoraHome, ALockFileIsNeverFollowedThroughASymbolicLink) {
  test::TempFolder dir;
  const std::string victim = dir.write("root-only.txt", "keep");
  const std::string registry = dir.file("registry");
  fs::create_directories(registry);
  fs::create_symlink(victim, registry + "/HKEY_CURRENT_USER.reg.lock");
  const std::string failure =
      failureOf([&] { Store(registry).setValue(Root::CurrentUser, "Software\\T", "v", {REG_SZ, std::string("x\0", 2)}); });
  EXPECT_EQ(failure.rfind("75 ", 0), 0u) << failure;
  EXPECT_NE(failure.find("symbolic link"), std::string::npos) << failure;
  EXPECT_EQ(test::TempFolder::read(victim), "keep");
  EXPECT_FALSE(fs::exists(registry + "/HKEY_CURRENT_USER.reg"));
}

}  // namespace
