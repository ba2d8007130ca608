#include "apps/StandardStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StandardStream, OnlyADashStandsForTheStream) {
  EXPECT_TRUE(apps::isStandardStream("-"));
  EXPECT_FALSE(apps::isStandardStream("./-"));
  EXPECT_FALSE(apps::isStandardStream(""));
}

TEST(StandardStream, ADashIsRefusedWhereOnlyAFileWillDo) {
  const CLI::Validator check = apps::notStandardStream("standard input", "the starter method");
  std::string dash = "-", file = "./-";
  EXPECT_EQ("- stands for standard input, which cannot be the starter method: name a file (./- for a file named -)",
            check(dash));
  EXPECT_EQ("", check(file));
}

TEST(StandardStream, AnEmptyNameIsRefused) {
  const CLI::Validator check = apps::notEmptyName("a file to write");
  std::string empty, name = "map.svg";
  EXPECT_EQ("a file to write, not \"\"", check(empty));
  EXPECT_EQ("", check(name));
}

}  // namespace
