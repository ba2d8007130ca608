// velmora method new / method show / mass, run as the user runs them.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempHome.h"
#include "platform/FileIO.h"
#include "support/Programs.h"

namespace {

struct CommandResult {
  int status;
  std::string out;  ///< standard output and standard error together
};

class VelmoraCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora = test::buildDir() + "/bin/velmora";
    if (!std::filesystem::exists(velmora)) GTEST_SKIP() << "velmora is not built: " << velmora;
  }

  CommandResult run(const std::string& args) {
    const std::string command = "cd '" + home.dir() + "' && '" + velmora + "' " + args + " 2>&1";
    CommandResult r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
  }

  test::TempHome home;
  std::string velmora;
};

TEST_F(VelmoraCommands, ExitStatusAndOutputOfEachCommand) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"method new mrm.dam --scan mrm --periods 3 --duration 9", 0, "Wrote mrm.dam"},
      {"method show mrm.dam", 0, "Period 2: 3.000 min, 1 experiment(s)\n  Experiment 0: MRM (scan type 4), 1 mass range(s)"},
      {"method new mrm.dam", 1, "File already exists"},
      {"method new mrm.dam --force --scan q1", 0, "Wrote mrm.dam: q1"},
      {"method show mrm.dam", 0, "Q1 scan (scan type 0)"},
      {"method new ida.dam --scan ida --ce-limits 10,60", 0, "Wrote ida.dam"},
      {"method show ida.dam", 0, "IDA criteria: 101=2 102=1000 123=0\n  Inclusion list: 0 entries"},
      {"method show ida.dam", 0, "(CE 10.0 to 60.0)"},
      {"method new x.dam --ce-limits 9", 2, "--ce-limits"},
      {"method new x.dam --ce-limits 60,10", 2, "--ce-limits"},
      {"method new x.dam --scan foo", 2, "--scan"},
      {"method new x.dam --periods 0", 2, "--periods"},
      {"method show missing.dam", 1, "File not found"},
      {"method", 2, ""},
      {"mass H2O C6H8O6 'Ca(OH)2'", 0, "H2O\t18.010565\nC6H8O6\t176.032088\nCa(OH)2\t73.968070\n"},
      {"mass --average H2O", 0, "H2O\t18.015000\n"},
      {"mass H2O h2o", 1, "cannot read the formula \"h2o\""},
      {"mass", 2, ""},
  };
  for (const auto& c : cases) {
    const CommandResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(home.dir() + "x.dam"));
}

TEST_F(VelmoraCommands, ShowJsonPrintsTheDocumentAsSaved) {
  ASSERT_EQ(run("method new m.dam --scan ida").status, 0);
  const CommandResult r = run("method show --json m.dam");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, platform::readWholeFile(home.dir() + "m.dam"));
}

}  // namespace
