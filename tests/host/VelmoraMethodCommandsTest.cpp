// velmora method new / method show / mass, run as the user runs them.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>
#include <string>

#include "support/TempFolder.h"
#include "platform/FileIO.h"
#include "support/Programs.h"
#include "support/SpecialFiles.h"

namespace {

std::string makeFolder(const std::string& path) {
  std::filesystem::create_directory(path);
  return {};
}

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
    // Bounded: a command that waits on a FIFO fails here instead of hanging the suite.
    const std::string command = "cd '" + home.path() + "' && timeout 30 '" + velmora + "' " + args + " 2>&1";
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

  test::ScopedVelmoraHome home;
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
      {"method new x.dam --duration 0", 2, "--duration: the run time must be a number of minutes above 0: 0\n"},
      {"method new x.dam --duration 1e999", 2, "--duration: the run time must be a number of minutes above 0: 1e999\n"},
      {"method show missing.dam", 1, "File not found"},
      {"method", 2, ""},
      {"mass H2O C6H8O6 'Ca(OH)2'", 0, "H2O\t18.010565\nC6H8O6\t176.032088\nCa(OH)2\t73.968070\n"},
      {"mass --average H2O", 0, "H2O\t18.015000\n"},
      {"mass H2O h2o", 1, "cannot read the formula \"h2o\""},
      // The transformation table's grammar: a multiplier "n*", parts joined by "+" or "-".
      {"mass '2*O' 'CH2+O' 'C6H8O6+-1*H2O'", 0, "2*O\t31.989829\nCH2+O\t30.010565\nC6H8O6+-1*H2O\t158.021523\n"},
      {"mass --average '2*O'", 0, "2*O\t31.998000\n"},
      {"mass -- 'O2-H2' 'O-CH5N' '-H2O'", 0, "O2-H2\t29.974179\nO-CH5N\t-15.047285\n-H2O\t-18.010565\n"},
      {"mass 'O-'", 1, "cannot read the formula \"O-\": a \"-\" has no formula after it\n"},
      {"mass 'CH2+D2O'", 1,
       "cannot read the formula \"CH2+D2O\": The formula D2O is not a valid formula. (\"D\" names no element)\n"},
      {"mass D2O", 1, "cannot read the formula \"D2O\" (\"D\" names no element)\n"},
      // A multiplier the editor would round, or one without its formula, is no mass anybody wrote.
      {"mass '1.5*O'", 1, "cannot read the formula \"1.5*O\": the part \"1.5*O\" has the multiplier \"1.5\", not a whole number from -32768 to 32767\n"},
      {"mass 'CH2+-0.5*O'", 1, "cannot read the formula \"CH2+-0.5*O\": the part \"-0.5*O\" has the multiplier \"-0.5\", not"},
      {"mass '*O'", 1, "cannot read the formula \"*O\": the part \"*O\" has the multiplier \"\", not"},
      {"mass '2*'", 1, "cannot read the formula \"2*\": the part \"2*\" has a multiplier but no formula\n"},
      {"mass '0*O' 'CH2+0*O'", 0, "0*O\t0.000000\nCH2+0*O\t14.015650\n"},
      {"mass", 2, ""},
  };
  for (const auto& c : cases) {
    const CommandResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(home.folder().file("x.dam")));
}

// Every command that prints: output that cannot be written (a full disk) is a failure with the
// system's reason, not a silent success.
TEST_F(VelmoraCommands, OutputThatCannotBeWrittenIsAFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(run("method new m.dam").status, 0);
  ASSERT_EQ(run("registry set 'HKEY_CURRENT_USER\\Software\\T' v x").status, 0);
  const std::string kLost =
      "velmora: standard output could not be written: what it shows is cut short\n"
      "velmora: No space left on device\n";
  const char* commands[] = {
      "method new n.dam",
      "method show m.dam",
      "method show --json m.dam",
      "method show m.dam --plot m.svg",
      "mass H2O",
      "registry get 'HKEY_CURRENT_USER\\Software\\T' v",
      "registry export 'HKEY_CURRENT_USER\\Software\\T'",
      "init",
      "--version",
      "--help",
      "method new --help",
  };
  for (const char* args : commands) {
    const auto r = test::runShell("cd '" + home.path() + "' && '" + velmora + "' " + args + " >/dev/full", home.path());
    EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
    EXPECT_EQ(r.err, kLost) << args;
  }
  // A failing command keeps its own message and status, and the lost output is told after it.
  const auto r = test::runShell("cd '" + home.path() + "' && '" + velmora + "' mass H2O h2o >/dev/full", home.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "velmora: cannot read the formula \"h2o\"\n" + kLost);
}

// A device (or a pipe) takes the map straight; nothing is put in its place. Standard output,
// by any name, already takes the method's text: the map there too would be no SVG.
TEST_F(VelmoraCommands, ThePlotGoesStraightToADeviceNeverIntoTheMethodsText) {
  ASSERT_EQ(run("method new m.dam").status, 0);
  CommandResult r = run("method show m.dam --plot /dev/null");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("<svg"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Method: m.dam\n"), std::string::npos) << r.out;
  r = run("method show m.dam --plot /dev/stdout");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(r.out.find("<svg"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--plot: /dev/stdout is standard output, which cannot be the map as well as the method"),
            std::string::npos) << r.out;
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(VelmoraCommands, FilesThatAreNoRegularFilesAreRefusedAtOnceAndKept) {
  const std::string key = "'HKEY_CURRENT_USER\\Software\\T'";
  std::filesystem::create_directories(home.folder().file("registry"));
  struct Kind {
    const char* name;
    std::string (*make)(const std::string&);
    mode_t type;
  };
  const Kind kinds[] = {{"a FIFO", test::makeFifo, S_IFIFO},
                        {"a character device", test::makeZeroDevice, S_IFCHR},
                        {"a folder", makeFolder, S_IFDIR}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::vector<std::string> paths = {home.folder().file("m.dam"), home.folder().file("i.reg"),
                                            home.folder().file("registry/HKEY_CURRENT_USER.reg")};
    std::string why;
    for (const auto& p : paths) {
      std::filesystem::remove(p);
      if (why.empty()) why = k.make(p);
    }
    if (!why.empty()) {
      std::cout << "[ SKIPPED  ] " << k.name << ": " << why << '\n';
      continue;
    }
    // Without --force too: what is there is no file that "already exists" to be replaced.
    for (const char* args : {"method show m.dam", "method new m.dam --force", "method new m.dam",
                             "registry import i.reg", "registry get ", "registry set "}) {
      std::string line = args;
      if (line == "registry get ") line += key + " v";
      if (line == "registry set ") line += key + " v x";
      const CommandResult r = run(line);
      EXPECT_EQ(r.status, 1) << line << "\n" << r.out;
      EXPECT_NE(r.out.find(std::string(" is ") + k.name + ", not a regular file"), std::string::npos)
          << line << "\n" << r.out;
    }
    for (const auto& p : paths) EXPECT_EQ(test::typeOf(p), k.type) << p;
  }
}

// A file where the registry's folder goes holds no values: every registry command says so, none
// says that a value is missing.
TEST_F(VelmoraCommands, ARegistryThatIsAFileIsNamed) {
  const std::string registry = home.folder().file("registry");
  std::filesystem::remove_all(registry);
  platform::replaceFileAtomically(registry, "x");
  const std::string key = "'HKEY_CURRENT_USER\\Software\\T'";
  for (const std::string& line : {"registry get " + key + " v", "registry set " + key + " v x"}) {
    const CommandResult r = run(line);
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.out, "velmora: Path not found: " + registry + " (it is a file, not a folder)\n") << line;
  }
  EXPECT_EQ(platform::readWholeFile(registry), "x");
}

TEST_F(VelmoraCommands, ShowJsonPrintsTheDocumentAsSaved) {
  ASSERT_EQ(run("method new m.dam --scan ida").status, 0);
  const CommandResult r = run("method show --json m.dam");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, platform::readWholeFile(home.folder().file("m.dam")));
}

}  // namespace
