#include "apps/PrivateLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "support/TempFolder.h"

namespace {

TEST(PrivateLibrary, TheInstalledPlaceComesBeforeTheBuiltOne) {
  const auto places = apps::privateLibraryPlaces("libx.so", "../lib/orvalis-mrm", "../lib");
  ASSERT_EQ(2u, places.size());
  const auto self = std::filesystem::canonical("/proc/self/exe").parent_path();
  EXPECT_EQ((self / "../lib/orvalis-mrm/libx.so").lexically_normal(), places[0]);
  EXPECT_EQ((self / "../lib/libx.so").lexically_normal(), places[1]);
}

// The message of the failure privateModuleEntry throws for `file` in `folder`.
std::string failureOf(const std::string& folder, const char* file, const char* symbol) {
  try {
    apps::privateModuleEntry(file, folder.c_str(), folder.c_str(), symbol, "reading a structure needs");
  } catch (const platform::Error& e) {
    EXPECT_EQ(platform::number(platform::Failure::FileNotFound), e.number());
    return e.description();
  }
  ADD_FAILURE() << "no failure";
  return {};
}

TEST(PrivateLibrary, AMissingModuleSaysWhereItWasLookedFor) {
  test::TempFolder folder;
  EXPECT_EQ("reading a structure needs libnone.so, which is not installed (looked for " + folder.file("libnone.so") +
                " and " + folder.file("libnone.so") + ")",
            failureOf(folder.path(), "libnone.so", "entry"));
}

TEST(PrivateLibrary, AFileThatIsNoLibraryCannotBeLoaded) {
  test::TempFolder folder;
  folder.write("libjunk.so", "not a library");
  EXPECT_EQ(0u, failureOf(folder.path(), "libjunk.so", "entry")
                    .rfind("reading a structure needs libjunk.so, which could not be loaded: ", 0));
}

TEST(PrivateLibrary, ALibraryWithoutTheEntryPointSaysSo) {
  const std::string lib = std::string(ORV_TEST_BINARY_DIR) + "/lib";
  EXPECT_EQ("reading a structure needs liborv_platform.so, which at " + lib + "/liborv_platform.so offers no orv_no_entry",
            failureOf(lib, "liborv_platform.so", "orv_no_entry"));
}

}  // namespace
