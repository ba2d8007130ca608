#include "apps/CheckedOutput.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "StreamCapture.h"
#include "support/TempFolder.h"

namespace {

TEST(CheckedOutput, WhatTheCommandPrintsGoesOutWhole) {
  test::TempFolder folder;
  const std::string file = folder.file("out.txt");
  int error = -1;
  {
    test::StandardOutputTo to(file);
    apps::CheckedOutput output;
    std::cout << std::string(20000, 'x') << "end\n";
    error = output.finish();
  }
  EXPECT_EQ(0, error);
  EXPECT_EQ(std::string(20000, 'x') + "end\n", test::TempFolder::read(file));
}

TEST(CheckedOutput, ALostOutputTurnsSuccessIntoFailure) {
  test::StreamCapture err(std::cerr);
  int success = -1, failure = -1;
  {
    test::StandardOutputTo full("/dev/full");
    apps::CheckedOutput output;
    std::cout << "a line\n";
    success = output.exitStatus("prog", 0);
    failure = output.exitStatus("prog", 2);
  }
  EXPECT_EQ(1, success);
  EXPECT_EQ(2, failure);
  EXPECT_EQ(0u, err.text().rfind("prog: standard output could not be written: what it shows is cut short\nprog: ", 0))
      << err.text();
}

TEST(CheckedOutput, ALostReportOfSavesIsToldButKeepsSuccess) {
  test::StreamCapture err(std::cerr);
  apps::outputOnlyReports() = true;
  int status = -1;
  {
    test::StandardOutputTo full("/dev/full");
    apps::CheckedOutput output;
    std::cout << "wrote m1.dam\n";
    status = output.exitStatus("prog", 0);
  }
  apps::outputOnlyReports() = false;
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, err.text().find("but everything was saved")) << err.text();
}

}  // namespace
