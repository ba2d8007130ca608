#pragma once
// Running a Qt test again in a real X server: a test whose subject is the window system's doing
// (where the focus goes, where a window lands) runs itself once more under Xvfb with the xcb
// platform, in a process of its own, and its outcome is checked in the first process.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace test {

/// The screen of the X server the tests run in.
inline constexpr const char* kXvfbScreen = "1280x1024x24";

/// True when the current test ran again under Xvfb and its outcome was checked here (the caller
/// returns); false in that process itself, where the test's body runs in a real window.
inline bool ranUnderXvfb() {
  if (QGuiApplication::platformName() == "xcb") return false;
  if (std::system("command -v xvfb-run >/dev/null && command -v Xvfb >/dev/null") != 0) {
    ADD_FAILURE() << "Xvfb is not installed (scripts/packages-test.txt)";
    return true;
  }
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  TempFolder scratch;
  const ShellResult r = runShell("QT_QPA_PLATFORM=xcb timeout 60 xvfb-run -a -s '-screen 0 " + std::string(kXvfbScreen) +
                                     "' " + shellQuoted(self) + " --gtest_filter=" +
                                     shellQuoted(std::string(info->test_suite_name()) + "." + info->name()),
                                 scratch.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out << r.err;
  return true;
}

}  // namespace test
