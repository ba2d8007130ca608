#include "apps/RunCommandLine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "StreamCapture.h"
#include "platform/Error.h"

namespace {

// Runs `app` over `args` (the program's name first) with its standard streams kept.
struct Ran {
  std::optional<int> status;
  std::string out, err;
};

Ran run(CLI::App& app, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Ran r;
  test::StreamCapture out(std::cout), err(std::cerr);
  r.status = apps::runCommandLine(app, static_cast<int>(argv.size()), argv.data(), "prog");
  r.out = out.text();
  r.err = err.text();
  return r;
}

TEST(PrintMessage, EachLineGetsTheProgramsNameAndEmptyLinesAreDropped) {
  test::StreamCapture err(std::cerr);
  apps::printMessage("prog", "first\n\nsecond\n");
  EXPECT_EQ("prog: first\nprog: second\n", err.text());
}

TEST(RunCommandLine, ACommandThatSucceedsLeavesTheStatusToTheProgram) {
  CLI::App app("test");
  apps::setCommonDefaults(app, "prog");
  bool ran = false;
  app.callback([&] { ran = true; });
  EXPECT_EQ(std::nullopt, run(app, {"prog"}).status);
  EXPECT_TRUE(ran);
}

TEST(RunCommandLine, HelpAndVersionEndWithSuccess) {
  CLI::App app("test");
  apps::setCommonDefaults(app, "prog");
  EXPECT_EQ(0, run(app, {"prog", "--help"}).status);
  const Ran version = run(app, {"prog", "--version"});
  EXPECT_EQ(0, version.status);
  EXPECT_EQ(0u, version.out.rfind("prog ", 0)) << version.out;
}

TEST(RunCommandLine, AUsageErrorIsStatusTwoWithTheWayToTheUsage) {
  CLI::App app("test");
  apps::setCommonDefaults(app, "prog");
  const Ran r = run(app, {"prog", "--no-such-option"});
  EXPECT_EQ(2, r.status);
  EXPECT_NE(std::string::npos, r.err.find("prog: run with --help for the usage")) << r.err;
}

TEST(RunCommandLine, AFailureIsStatusOneWithItsDescription) {
  CLI::App app("test");
  apps::setCommonDefaults(app, "prog");
  app.callback([] { throw platform::Error(53, "File not found: x.dam"); });
  const Ran failed = run(app, {"prog"});
  EXPECT_EQ(1, failed.status);
  EXPECT_EQ("prog: File not found: x.dam\n", failed.err);

  CLI::App other("test");
  apps::setCommonDefaults(other, "prog");
  other.callback([] { throw std::runtime_error("out of memory"); });
  const Ran broken = run(other, {"prog"});
  EXPECT_EQ(1, broken.status);
  EXPECT_EQ("prog: out of memory\n", broken.err);
}

TEST(RunCommandLine, AnOptionGivenTwiceTakesItsLastValue) {
  CLI::App app("test");
  apps::setCommonDefaults(app, "prog");
  std::string value;
  app.add_option("--name", value);
  EXPECT_EQ(std::nullopt, run(app, {"prog", "--name", "a", "--name", "b"}).status);
  EXPECT_EQ("b", value);
}

}  // namespace
