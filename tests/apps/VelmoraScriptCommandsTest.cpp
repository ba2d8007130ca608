// velmora's script commands without windows: the data folder's first start, registering and
// unregistering the plug-in, and what a failing script start reports.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/Programs.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

using test::shellQuoted;

fs::path buildDir() { return test::buildDir(); }

class VelmoraScriptCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora = (buildDir() / "bin" / "velmora").string();
    plugin = (buildDir() / "lib" / "libMakeOrvalisMethods.so").string();
    if (!fs::exists(velmora)) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    ASSERT_TRUE(fs::exists(plugin)) << plugin;
  }

  Result velmoraRun(const std::vector<std::string>& args) {
    std::string cmd = "VELMORA_HOME=" + shellQuoted(home.path()) + " QT_QPA_PLATFORM=offscreen " + shellQuoted(velmora);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    cmd += " >" + shellQuoted(home.file("out.txt")) + " 2>" + shellQuoted(home.file("err.txt"));
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::TempFolder::read(home.file("out.txt")).value_or(""),
            test::TempFolder::read(home.file("err.txt")).value_or("")};
  }

  /// Runs velmora as a user's shell would, with the display variables `environment` sets
  /// (QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY removed first).
  Result velmoraWithDisplay(const std::string& environment, const std::vector<std::string>& args) {
    std::string cmd = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY VELMORA_HOME=" + shellQuoted(home.path()) +
                      " " + environment + " " + shellQuoted(velmora);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    const auto r = test::runShell(cmd, home.path());
    return {r.status, r.out, r.err};
  }

  test::TempFolder home;
  std::string velmora, plugin;
};

TEST_F(VelmoraScriptCommands, InitSeedsExamplesOnceAndKeepsWhatIsThere) {
  const fs::path methods = fs::path(home.path()) / "Projects" / "Default" / "Acquisition Methods";
  ASSERT_EQ(velmoraRun({"init"}).status, 0);
  EXPECT_TRUE(fs::exists(methods / "Example MRM.dam"));
  EXPECT_TRUE(fs::exists(methods / "Example IDA.dam"));
  // The MRM example holds three periods, the IDA example an IDA experiment.
  const Result mrm = velmoraRun({"method", "show", (methods / "Example MRM.dam").string()});
  EXPECT_EQ(mrm.status, 0) << mrm.err;
  EXPECT_NE(mrm.out.find("Period 2:"), std::string::npos) << mrm.out;
  EXPECT_EQ(mrm.out.find("Period 3:"), std::string::npos) << mrm.out;
  EXPECT_NE(mrm.out.find("Experiment 0: MRM (scan type 4)"), std::string::npos) << mrm.out;
  const Result ida = velmoraRun({"method", "show", (methods / "Example IDA.dam").string()});
  EXPECT_EQ(ida.out.find("scan type 4"), std::string::npos) << ida.out;
  const auto settings = test::TempFolder::read(home.file("OrvalisMRM Settings.txt"));
  ASSERT_TRUE(settings.has_value());
  for (const char* line : {"Parent Mass:\t445.25\r\n", "Fragment Mass 1\t263.1\t35\r\n", "Dwell Time:\t20\r\n",
                           "Maximum MRM Transitions:\t100\r\n", "New Method Name:\tExample New\r\n"})
    EXPECT_NE(settings->find(line), std::string::npos) << line << " in\n" << *settings;
  EXPECT_NE(settings->find("Example MRM.dam\r\n"), std::string::npos);
  // The example table: both preset lists, oxidation and glucuronidation in use.
  const auto table = test::TempFolder::read(home.file("OrvalisMRM Transformations.txt"));
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(std::count(table->begin(), table->end(), '\n'), 17) << *table;
  EXPECT_NE(table->find("\r\n1\t1\t1\tO\t15.995\toxidation\r\n"), std::string::npos) << *table;
  EXPECT_NE(table->find("\t1\t1\tC6O6H8\t176.032\tglucuronidation\r\n"), std::string::npos) << *table;
  EXPECT_NE(table->find("\t0\t2\tO\t31.990\tdi-oxidation\r\n"), std::string::npos) << *table;
  EXPECT_EQ(table->find("\t1\t-1\t"), std::string::npos) << "a loss in use:\n" << *table;

  // The user's own files survive a second start.
  home.write("OrvalisMRM Settings.txt", "Parent Mass:\t300\r\n");
  home.write("OrvalisMRM Transformations.txt", "my table\r\n");
  fs::remove(methods / "Example IDA.dam");
  home.write("Projects/Default/Acquisition Methods/Example MRM.dam", "mine");
  ASSERT_EQ(velmoraRun({"init"}).status, 0);
  EXPECT_EQ(test::TempFolder::read(home.file("OrvalisMRM Settings.txt")), "Parent Mass:\t300\r\n");
  EXPECT_EQ(test::TempFolder::read(home.file("OrvalisMRM Transformations.txt")), "my table\r\n");
  EXPECT_EQ(test::TempFolder::read((methods / "Example MRM.dam").string()), "mine");
  EXPECT_TRUE(fs::exists(methods / "Example IDA.dam"));
}

TEST_F(VelmoraScriptCommands, RegisterListsTheScriptAndUnregisterRemovesIt) {
  EXPECT_EQ(velmoraRun({"register", plugin}).status, 0);
  const Result listed = velmoraRun({"scripts"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "OrvalisMRM.ProcessClass\tBuild IDA/MRM  Methods for Bio-Transformations\t" +
                            fs::canonical(plugin).string() + "\n");
  EXPECT_EQ(velmoraRun({"unregister", plugin}).status, 0);
  const Result none = velmoraRun({"scripts"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "velmora: no script is registered; 'velmora register' registers the OrvalisMRM plug-in\n");
}

// A bare file name is the file in the current folder, not one the loader's search path finds
// (the plug-in built beside velmora is on that path).
TEST_F(VelmoraScriptCommands, RegisterTakesABareNameFromTheCurrentFolder) {
  const fs::path copies = fs::path(home.path()) / "copies";
  fs::create_directory(copies);
  fs::copy_file(plugin, copies / "libMine.so");
  fs::copy_file(buildDir() / "lib" / "liborv_platform.so", copies / "liborv_platform.so");
  fs::copy_file(plugin, copies / "libMakeOrvalisMethods.so");
  const std::string env = "cd " + shellQuoted(copies.string()) + " && VELMORA_HOME=" + shellQuoted(home.path()) +
                          " QT_QPA_PLATFORM=offscreen " + shellQuoted(velmora);
  for (const char* name : {"libMine.so", "libMakeOrvalisMethods.so"}) {
    SCOPED_TRACE(name);
    const auto r = test::runShell(env + " register " + name, copies.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Registered " + (copies / name).string() + "\n");
    EXPECT_EQ(velmoraRun({"scripts"}).out, "OrvalisMRM.ProcessClass\tBuild IDA/MRM  Methods for Bio-Transformations\t" +
                                               fs::canonical(copies / name).string() + "\n");
    EXPECT_EQ(test::runShell(env + " unregister " + name, copies.string()).status, 0);
  }
}

// A registration whose library was deleted: the run says how to mend it, and unregister by the
// path it was registered from (as typed then: relative, through a link) removes it.
TEST_F(VelmoraScriptCommands, ARegistrationWhoseLibraryIsGoneIsRemovedByItsPath) {
  fs::create_directories(home.file("lib"));
  fs::create_directories(home.file("work"));
  const std::string copy = home.file("lib/libMakeOrvalisMethods.so");
  fs::copy_file(plugin, copy);
  fs::create_directory_symlink(home.file("lib"), home.file("work/linked"));
  struct Case {
    const char* name;
    std::string registerAs;    // the path given to register (from the folder work/)
    std::string unregisterAs;  // the path given to unregister once the library is gone
  };
  const Case cases[] = {
      {"the full path", copy, copy},
      {"a path through a link, relative", "linked/libMakeOrvalisMethods.so", "linked/./libMakeOrvalisMethods.so"},
  };
  const std::string gone = fs::canonical(copy).string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!fs::exists(copy)) fs::copy_file(plugin, copy);
    auto inWork = [&](const std::string& args) {
      return test::runShell("cd " + shellQuoted(home.file("work")) + " && VELMORA_HOME=" + shellQuoted(home.path()) +
                                " QT_QPA_PLATFORM=offscreen " + shellQuoted(velmora) + " " + args,
                            home.path());
    };
    ASSERT_EQ(inWork("register " + shellQuoted(c.registerAs)).status, 0);
    fs::remove(copy);

    const auto run = inWork("run OrvalisMRM.ProcessClass");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora: Component can't create object: OrvalisMRM.ProcessClass: the library " + gone +
                           " cannot be loaded (it is no longer there)\n"
                           "velmora: Register the library again where it is now (velmora register PATH), or remove "
                           "the registration (velmora unregister " + gone + ").\n");

    // Another path that was never registered removes nothing.
    const auto other = inWork("unregister " + shellQuoted(home.file("lib/other.so")));
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("nor is a script registered from it"), std::string::npos) << other.err;
    EXPECT_NE(inWork("scripts").out, "");

    const auto removed = inWork("unregister " + shellQuoted(c.unregisterAs));
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out, "Unregistered " + gone + "\n");
    EXPECT_EQ(inWork("scripts").out, "");
  }
}

TEST_F(VelmoraScriptCommands, RegisterWithoutAPathTakesThePluginBuiltBesideIt) {
  const Result reg = velmoraRun({"register"});
  EXPECT_EQ(reg.status, 0) << reg.err;
  EXPECT_EQ(reg.out, "Registered " + fs::canonical(plugin).string() + "\n");
  EXPECT_EQ(velmoraRun({"scripts"}).out, "OrvalisMRM.ProcessClass\tBuild IDA/MRM  Methods for Bio-Transformations\t" +
                                             fs::canonical(plugin).string() + "\n");
  // A copy of velmora with no plug-in near it says so.
  const std::string lone = home.file("bin/velmora");
  fs::create_directories(home.file("bin"));
  fs::copy_file(velmora, lone);
  const auto r = test::runShell("VELMORA_HOME=" + shellQuoted(home.path()) + " LD_LIBRARY_PATH=" +
                                    shellQuoted((buildDir() / "lib").string()) + " " + shellQuoted(lone) + " register",
                                home.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "velmora: no plug-in was installed or built with this velmora: give the library's PATH\n");
}

TEST_F(VelmoraScriptCommands, FailuresAreReportedWithTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // on standard error
  };
  const std::string notALibrary = home.write("plain.so", "text");
  const Case cases[] = {
      {{"run", "Nobody.Class"}, 1, "Nobody.Class: no class is registered"},
      {{"run", "OrvalisMRM.ProcessClass"}, 1, "no class is registered"},  // not registered yet
      {{"register", notALibrary}, 1, "cannot be loaded"},
      {{"register", home.file("absent.so")}, 2, ""},
      {{"run"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const Result r = velmoraRun(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A registered script runs by name: BatchEnd shows nothing and returns.
  ASSERT_EQ(velmoraRun({"register", plugin}).status, 0);
  const Result batch = velmoraRun({"run", "OrvalisMRM.ProcessClass", "--call", "BatchEnd"});
  EXPECT_EQ(batch.status, 0) << batch.err;
  const Result unknown = velmoraRun({"run", "OrvalisMRM.ProcessClass", "--call", "NoSuchOperation"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("NoSuchOperation"), std::string::npos) << unknown.err;
}

TEST_F(VelmoraScriptCommands, WithoutADisplayTheWindowsSayWhatToDoAndTheOtherCommandsWork) {
  ASSERT_EQ(velmoraRun({"register", plugin}).status, 0);
  // No X server answers on display 987; "DISPLAY=" is a display variable that is set but empty.
  struct Display {
    std::string environment;
    const char* says;     // what failed
    const char* advice;   // what to do about it
  };
  const Display displays[] = {
      {"DISPLAY=:987", "cannot open the display \":987\"", "Set DISPLAY to a display that is open"},
      {"", "DISPLAY is not set", "Start velmora in a desktop session, or set DISPLAY to a display that is open"},
      {"DISPLAY=", "DISPLAY is not set", "Start velmora in a desktop session, or set DISPLAY to a display that is open"},
  };
  for (const Display& d : displays) {
    const std::string& display = d.environment;
    SCOPED_TRACE(display);
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"run", "OrvalisMRM.ProcessClass"}}) {
      const Result r = velmoraWithDisplay(display, args);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find(d.says), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(d.advice), std::string::npos) << r.err;
      // The old advice to unset a display that was not set.
      EXPECT_EQ(r.err.find("Unset DISPLAY"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Reinstalling"), std::string::npos) << r.err;
      for (std::size_t start = 0; start < r.err.size(); start = r.err.find('\n', start) + 1)
        EXPECT_EQ(r.err.compare(start, 9, "velmora: "), 0) << r.err;
    }
    // What can be told without a window is told as such, not as the missing display.
    const std::pair<std::vector<std::string>, std::string> withoutWindows[] = {
        {{"run", "Foo.Bar"},
         "velmora: Component can't create object: Foo.Bar: no class is registered under this name (velmora scripts "
         "lists the registered scripts; velmora register PATH registers a library)\n"},
        {{"method", "view", home.file("none.dam")}, "velmora: File not found: " + home.file("none.dam") + "\n"},
    };
    for (const auto& [args, message] : withoutWindows) {
      const Result r = velmoraWithDisplay(display, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, message);
    }
    const std::string starter = home.file("s.dam");
    const std::vector<std::vector<std::string>> headless = {
        {"method", "new", starter, "--force"},
        {"method", "show", starter},
        {"mass", "C6H12O6"},
        {"registry", "set", "HKEY_CURRENT_USER\\Software\\Test", "Name", "Value"},
        {"registry", "get", "HKEY_CURRENT_USER\\Software\\Test", "Name"},
        {"init"},
        {"register", plugin},
        {"register"},
        {"scripts"},
        {"unregister", plugin},
        {"register"},
    };
    for (const auto& args : headless) {
      SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
      const Result r = velmoraWithDisplay(display, args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace
