#include "apps/ProtectedFiles.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/VelmoraHome.h"
#include "support/TempFolder.h"

namespace {

TEST(ProtectedFiles, AnOutputThatLandsOnAnExistingOneIsFound) {
  test::TempFolder folder;
  const std::string starter = folder.write("s.dam", "{}");
  std::filesystem::create_directory(folder.file("x"));
  ASSERT_EQ(0, ::link(starter.c_str(), folder.file("hard.dam").c_str()));
  std::filesystem::create_symlink(starter, folder.file("soft.dam"));
  const apps::ProtectedFiles files({{starter, "the starter method"}, {"", "nothing"}});
  for (const std::string& output : {starter, folder.file("hard.dam"), folder.file("soft.dam"), folder.file("x/../s.dam")}) {
    const auto found = files.find(output);
    ASSERT_TRUE(found) << output;
    EXPECT_EQ("the starter method", found->what);
    EXPECT_EQ(starter, found->path);
  }
  EXPECT_FALSE(files.find(folder.write("other.dam", "{}")));
  EXPECT_FALSE(files.find(folder.file("new.dam")));
}

TEST(ProtectedFiles, AMissingOneIsFoundByItsResolvedPath) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.file("x"));
  const std::string settings = folder.file("settings.txt");
  const apps::ProtectedFiles files({{settings, "the settings file"}});
  EXPECT_TRUE(files.find(settings));
  EXPECT_TRUE(files.find(folder.file("x/../settings.txt")));
  EXPECT_FALSE(files.find(folder.file("x/settings.txt")));
  EXPECT_FALSE(files.find(folder.file("other.txt")));
}

TEST(ProtectedFiles, TheDataFolderGivesItsSettingsTableAndRegistryFiles) {
  test::ScopedVelmoraHome home;
  const auto files = apps::dataFolderFiles();
  ASSERT_EQ(8u, files.size());
  EXPECT_EQ("the settings file", files[0].what);
  EXPECT_EQ("the transformation table", files[1].what);
  for (const auto& file : files) EXPECT_EQ(0u, file.path.rfind(platform::velmoraHome(), 0)) << file.path;
  EXPECT_EQ(files[2].path + ".lock", files[3].path);
}

}  // namespace
