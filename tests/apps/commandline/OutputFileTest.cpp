#include "apps/OutputFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/Error.h"
#include "support/TempFolder.h"

namespace {

using apps::OutputDestination;

TEST(OutputFile, EachKindOfPathHasItsDestination) {
  test::TempFolder folder;
  const std::string file = folder.write("map.svg", "old");
  const std::string fifo = folder.file("pipe");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  EXPECT_EQ(OutputDestination::StandardOutput, apps::outputDestinationOf("-"));
  EXPECT_EQ(OutputDestination::File, apps::outputDestinationOf(file));
  EXPECT_EQ(OutputDestination::File, apps::outputDestinationOf(folder.file("new.svg")));
  EXPECT_EQ(OutputDestination::Stream, apps::outputDestinationOf(fifo));
  EXPECT_EQ(OutputDestination::Stream, apps::outputDestinationOf("/dev/null"));
}

TEST(OutputFile, ADeviceIsWrittenStraight) {
  EXPECT_NO_THROW(apps::writeToStream("/dev/null", std::string_view("bytes")));
  EXPECT_NO_THROW(apps::writeToStream("/dev/null", [](std::ostream& out) { out << "bytes"; }));
  EXPECT_THROW(apps::writeToStream("/dev/full", std::string_view("bytes")), platform::Error);
  EXPECT_THROW(apps::writeToStream("/dev/full", [](std::ostream& out) { out << std::string(100000, 'x'); }),
               platform::Error);
}

TEST(OutputFile, ARegularFileFoundThereIsReplacedWhole) {
  test::TempFolder folder;
  const std::string file = folder.write("map.svg", "an older and longer map");
  apps::writeToStream(file, std::string_view("new"));
  EXPECT_EQ("new", test::TempFolder::read(file));
  apps::writeToStream(file, [](std::ostream& out) { out << "newer"; });
  EXPECT_EQ("newer", test::TempFolder::read(file));
}

TEST(OutputFile, AMissingStreamIsAFailureNamingIt) {
  test::TempFolder folder;
  const std::string missing = folder.file("no/such/pipe");
  try {
    apps::writeToStream(missing, std::string_view("bytes"));
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string::npos, e.description().find(missing)) << e.description();
  }
}

}  // namespace
