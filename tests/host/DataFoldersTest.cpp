#include "host/sim/DataFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "support/TempFolder.h"
#include "host/sim/Components.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"

namespace host::sim {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<host::DataFolderService> service() {
  registerComponents();
  return platform::com::queryFace<host::DataFolderService>(
      platform::com::createInstance(host::kDataFolderServiceProgId));
}

TEST(DataFolders, FirstUseCreatesTheDefaultProjectAndItsMethodFolder) {
  test::ScopedVelmoraHome home;
  fs::remove_all(home.path());  // the data folder itself is missing at first start
  auto folders = service();
  const std::string project = folders->GetProjectPath("");
  EXPECT_EQ(project, home.folder().file("Projects/Default/"));
  EXPECT_TRUE(fs::is_directory(project));
  EXPECT_TRUE(fs::is_directory(project + "Acquisition Methods"));
  EXPECT_EQ(folders->GetMethodBrowsePath(""), project + "Acquisition Methods/");
  // The plug-in keeps the text before the first "Projects" as its base folder.
  EXPECT_EQ(project.substr(0, project.find("Projects")), home.path() + "/");
}

TEST(DataFolders, VelmoraProjectNamesAnotherProject) {
  test::ScopedVelmoraHome home;
  setenv("VELMORA_PROJECT", "Metabolites 2", 1);
  auto folders = service();
  EXPECT_EQ(folders->GetProjectPath(""), home.folder().file("Projects/Metabolites 2/"));
  EXPECT_EQ(folders->GetMethodBrowsePath(""), home.folder().file("Projects/Metabolites 2/Acquisition Methods/"));
  EXPECT_TRUE(fs::is_directory(home.folder().file("Projects/Metabolites 2/Acquisition Methods")));
}

TEST(DataFolders, NamesThatWouldLeaveTheProjectAreRefused) {
  test::ScopedVelmoraHome home;
  auto folders = service();
  for (const char* name : {"..", "a/b", "."}) {
    setenv("VELMORA_PROJECT", name, 1);
    EXPECT_THROW(folders->GetProjectPath(""), platform::Error) << name;
  }
  unsetenv("VELMORA_PROJECT");
  for (const char* sub : {"../x", "/etc", "a/../../b"}) EXPECT_THROW(folders->GetProjectPath(sub), platform::Error) << sub;
  EXPECT_EQ(folders->GetProjectPath("Results/2024"), home.folder().file("Projects/Default/Results/2024/"));
}

TEST(DataFolders, ADataFolderOthersCanWriteToIsRefusedNamingIt) {
  test::ScopedVelmoraHome home;
  fs::create_directories(home.path());
  ::chmod(home.path().c_str(), 0777);
  try {
    service()->GetProjectPath("");
    ADD_FAILURE() << "a data folder every user can write to was used";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 70);
    EXPECT_NE(e.description().find(home.path()), std::string::npos) << e.description();
  }
  EXPECT_FALSE(fs::exists(home.folder().file("Projects")));
  ::chmod(home.path().c_str(), 0700);
  EXPECT_NO_THROW(service()->GetProjectPath(""));
}

TEST(DataFolders, AFileWhereTheProjectFolderShouldBeIsAFailure) {
  test::ScopedVelmoraHome home;
  fs::create_directories(home.folder().file("Projects"));
  home.folder().write("Projects/Default", "not a folder");
  try {
    service()->GetProjectPath("");
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_NE(e.description().find("Projects/Default"), std::string::npos) << e.description();
  }
}

}  // namespace
}  // namespace host::sim
