// What both programs' command lines say: version, messages on standard error, repeated options,
// and the progress of a long generation on a terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "apps/orvalis-mrm/Commands.h"
#include "platform/LocaleNumbers.h"
#include "support/Programs.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::shellQuoted;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(velmora)) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    // The first start's example: a starter, one fragment, oxidation and glucuronidation in use.
    ASSERT_EQ(run(velmora, "init").status, 0);
  }

  test::ShellResult run(const std::string& program, const std::string& args) {
    return test::runShell("VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C " + shellQuoted(program) + " " + args,
                          home.path());
  }

  /// orvalis-mrm `args` run in this process, as run() runs the program: its output (descriptor 1)
  /// and its messages (std::cerr) kept apart, the data folder the fixture's.
  test::ShellResult runInProcess(std::vector<std::string> args) {
    args.insert(args.begin(), "orvalis-mrm");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::optional<std::string> oldHome =
        std::getenv("VELMORA_HOME") ? std::optional<std::string>(std::getenv("VELMORA_HOME")) : std::nullopt;
    ::setenv("VELMORA_HOME", home.path().c_str(), 1);
    platform::setCurrentLocale(platform::NumberLocale::english());  // LC_ALL=C
    const std::string outPath = home.file("in-process.out");
    std::fflush(stdout);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int file = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    std::ostringstream err;
    std::streambuf* const oldErr = std::cerr.rdbuf(err.rdbuf());
    test::ShellResult r;
    r.status = orvalis_mrm::runProgram(static_cast<int>(args.size()), argv.data());
    std::cerr.rdbuf(oldErr);
    std::fflush(stdout);
    ::dup2(savedOut, STDOUT_FILENO);
    ::close(savedOut);
    r.out = test::TempFolder::read(outPath).value_or("<no output file>");
    r.err = err.str();
    if (oldHome) ::setenv("VELMORA_HOME", oldHome->c_str(), 1);
    else ::unsetenv("VELMORA_HOME");
    return r;
  }

  test::TempFolder home;
  std::string velmora = test::buildDir() + "/bin/velmora";
  std::string orvalisMrm = test::buildDir() + "/bin/orvalis-mrm";
};

TEST_F(CommandLine, VersionIsTheProjectsVersion) {
  const std::string version = test::projectVersion();
  ASSERT_FALSE(version.empty());
  for (const auto& [program, name] : {std::pair{velmora, "velmora"}, std::pair{orvalisMrm, "orvalis-mrm"}}) {
    const auto r = run(program, "--version");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(name) + " " + version + "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CommandLine, MessagesSayWhatWasWrongOneLineEach) {
  home.write("not-a-dir", "");
  const auto settings = test::TempFolder::read(home.file("OrvalisMRM Settings.txt"));
  const auto table = test::TempFolder::read(home.file("OrvalisMRM Transformations.txt"));
  struct Case {
    std::string program, args;
    int status;
    std::string out, err;  // err empty: only the form of each line is checked
  };
  const std::string o = "orvalis-mrm: ";
  const std::string kCutShort = "standard output could not be written: what it shows is cut short\n";
  const std::string kCeLimits = ":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0.\n";
  const std::string kUsage = "run with --help for the usage\n";
  const std::vector<Case> cases = {
      {orvalisMrm, "generate --starter /nonexistent.dam", 1, "",
       o + "Please specify valid starter method.\n" + o + "/nonexistent.dam: no such file\n"},
      {orvalisMrm, "generate --starter " + shellQuoted(home.path()), 1, "",
       o + "Please specify valid starter method.\n" + o + home.path() + ": a folder, not a file\n"},
      {orvalisMrm, "generate --starter " + shellQuoted(home.file("not-a-dir/x.dam")), 1, "",
       o + "Please specify valid starter method.\n" + o + home.file("not-a-dir/x.dam") + ": a part of the path is not a folder\n"},
      // An option that refuses the run's plan is a check of the launch: its own message, nothing saved.
      {orvalisMrm, "generate --keep-molecules-together --max 1", 1, "",
       o + "Metabolite \"oxidation\" has 2 transitions, more than one method holds (Maximum MRMs: 1), so they cannot "
           "be kept together.\n"},
      // A write to standard output that fails is a failure with the system's reason: small
      // outputs fail at the last flush, a large list (TraML) in the middle of its write.
      {orvalisMrm, "transitions > /dev/full", 1, "", o + kCutShort + o + "No space left on device\n"},
      {orvalisMrm, "transitions --format traml > /dev/full", 1, "", o + kCutShort + o + "No space left on device\n"},
      {orvalisMrm, "transformations list > /dev/full", 1, "", o + kCutShort + o + "No space left on device\n"},
      {orvalisMrm, "generate --dry-run > /dev/full", 1, "", o + kCutShort + o + "No space left on device\n"},
      {orvalisMrm, "--help > /dev/full", 1, "", o + kCutShort + o + "No space left on device\n"},
      // A predicted CE beyond the starter's limits: the dialog's message, then the transition the
      // run would write first with it; a CE the user gave is not explained.
      {orvalisMrm, "transitions --fragment 263.1 --ce-predict 0.3,10", 1, "",
       o + kCeLimits + o + "The parent with fragment 1 gives the transition 445.25 -> 263.1 a predicted CE of 143.6, "
           "above the starter's CE maximum 130: change --ce-predict or give the fragment its CE (--fragment MZ:CE).\n"},
      {orvalisMrm, "generate --dry-run --fragment 263.1:35 --ce-predict 0.2,40 --ce-predict-all", 1, "",
       o + kCeLimits + o + "Metabolite \"oxidation\" with fragment 1 gives the transition 461.245 -> 279.095 a "
           "predicted CE of 132.2, above the starter's CE maximum 130: change --ce-predict or leave out "
           "--ce-predict-all.\n"},
      {orvalisMrm, "transitions --fragment 263.1 --ce-predict 0,1", 1, "",
       o + kCeLimits + o + "The parent with fragment 1 gives the transition 445.25 -> 263.1 a predicted CE of 1, below "
           "the starter's CE minimum 5: change --ce-predict or give the fragment its CE (--fragment MZ:CE).\n"},
      {orvalisMrm, "transitions --fragment 263.1:140 --fragment 200 --ce-predict 0.1,1", 1, "", o + kCeLimits},
      // - is standard input or output; where a program cannot use either, it is refused, not
      // taken for a file of that name.
      {orvalisMrm, "transitions --starter -", 2, "",
       o + "--starter: - stands for standard input, which cannot be the starter method, beside which the new methods "
           "go: name a file (./- for a file named -)\n" + o + kUsage},
      {orvalisMrm, "transformations --file - list", 2, "",
       o + "--file: - stands for standard input or output, which cannot be the transformation table: name a file "
           "(./- for a file named -)\n" + o + kUsage},
      {orvalisMrm, "transformations suggest --smiles CC --file -", 2, "",
       o + "--file: - stands for standard input or output, which cannot be the transformation table: name a file "
           "(./- for a file named -)\n" + o + kUsage},
      {velmora, "method new -", 2, "",
       "velmora: FILE: - stands for standard output, which cannot be a method file: name a file (./- for a file "
       "named -)\nvelmora: " + kUsage},
      {velmora, "method show -", 2, "",
       "velmora: FILE: - stands for standard input, which cannot be a method file: name a file (./- for a file "
       "named -)\nvelmora: " + kUsage},
      {velmora, "method view -", 2, "",
       "velmora: FILE: - stands for standard input, which cannot be a method file: name a file (./- for a file "
       "named -)\nvelmora: " + kUsage},
      {velmora, "method show " + shellQuoted(home.file("Projects/Default/Acquisition Methods/Example MRM.dam")) +
                    " --plot -", 2, "",
       "velmora: --plot: - stands for standard output, which cannot be the map as well as the method: name a file "
       "(./- for a file named -)\nvelmora: " + kUsage},
      {velmora, "registry import -", 2, "",
       "velmora: FILE: - stands for standard input, which cannot be the .reg file: name a file (./- for a file "
       "named -)\nvelmora: " + kUsage},
      {velmora, "register -", 2, "",
       "velmora: PATH: - stands for standard input, which cannot be a library: name a file (./- for a file named "
       "-)\nvelmora: " + kUsage},
      {velmora, "unregister -", 2, "",
       "velmora: PATH: - stands for standard input, which cannot be a library: name a file (./- for a file named "
       "-)\nvelmora: " + kUsage},
      // A count the editor would round is refused before the table is loaded.
      {orvalisMrm, "transformations add 1.5 O Ox", 2, "",
       o + "COUNT: a count is a whole number from -32768 to 32767, not 0: 1.5\n" + o + "run with --help for the usage\n"},
      // An adduct whose stated charge is not its ions'.
      {orvalisMrm, "transitions --parent-formula C14H11Cl2NO2 --adduct '[M+H]2+'", 2, "",
       o + "--adduct: [M+H]2+ states the charge 2+, but its ions give 1+\n" + o + "run with --help for the usage\n"},
      {orvalisMrm, "transitions --parent-formula C14H11Cl2NO2 --adduct '[M+Na]-'", 2, "",
       o + "--adduct: [M+Na]- states the charge 1-, but its ions give 1+\n" + o + "run with --help for the usage\n"},
      // Values the host would take, or refuse only while writing, are refused before anything is saved.
      {orvalisMrm, "generate --dwell 0", 2, "",
       o + "--dwell: a dwell time is above 0 and at most 10000 ms, not 0\n" + o + "run with --help for the usage\n"},
      {orvalisMrm, "generate --dwell -1", 2, "",
       o + "--dwell: a dwell time is above 0 and at most 10000 ms, not -1\n" + o + "run with --help for the usage\n"},
      {orvalisMrm, "generate --dwell 1e9", 2, "",
       o + "--dwell: a dwell time is above 0 and at most 10000 ms, not 1e9\n" + o + "run with --help for the usage\n"},
      {orvalisMrm, "generate --max 1.5", 2, "",
       o + "--max: a whole number of transitions from 1 to 300, not 1.5\n" + o + "run with --help for the usage\n"},
      // The good formulas are printed, each bad one named.
      {velmora, "mass H2O X7 C6H12O6 Qq", 1, "H2O\t18.010565\nC6H12O6\t180.063388\n",
       "velmora: cannot read the formula \"X7\" (\"X\" names no element)\nvelmora: cannot read the formula \"Qq\" "
       "(\"Qq\" names no element)\n"},
      // A mistyped command is named; none at all is asked for.
      {orvalisMrm, "generat", 2, "",
       o + "The following argument was not expected: generat\n" + o + "run with --help for the usage\n"},
      {orvalisMrm, "transformations lst", 2, "",
       o + "The following argument was not expected: lst\n" + o + "run with --help for the usage\n"},
      {orvalisMrm, "", 2, "", o + "A subcommand is required\n" + o + "run with --help for the usage\n"},
      {orvalisMrm, "generate --no-such-option", 2, "", ""},
      {orvalisMrm, "generate --max", 2, "", ""},
      {velmora, "method show " + shellQuoted(home.file("gone.dam")), 1, "", ""},
      {velmora, "registry get HKEY_CURRENT_USER\\\\Nowhere Nothing", 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = run(c.program, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    const std::string prefix = c.program == velmora ? "velmora: " : o;
    ASSERT_FALSE(r.err.empty());
    for (const auto& line : lines(r.err)) EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
  }
  // None of them made a file named -.
  EXPECT_FALSE(fs::exists(home.file("-")));
  // A failed check saves nothing.
  ASSERT_TRUE(settings);
  EXPECT_EQ(test::TempFolder::read(home.file("OrvalisMRM Settings.txt")), settings);
  ASSERT_TRUE(table);
  EXPECT_EQ(test::TempFolder::read(home.file("OrvalisMRM Transformations.txt")), table);
}

// A file the user names for a command's output is never one of the run's own files, whatever name
// reaches it (a link, a hard link, "x/../", one not there yet): refused before anything is
// written, and every one of them stays byte for byte as it was.
TEST_F(CommandLine, AnOutputNeverReplacesOneOfTheRunsOwnFiles) {
  const std::string starter = home.path() + "/Projects/Default/Acquisition Methods/Example MRM.dam";
  const std::string settings = home.file("OrvalisMRM Settings.txt");
  const std::string table = home.file("OrvalisMRM Transformations.txt");
  const std::string registry = home.file("registry/HKEY_CURRENT_USER.reg");
  const std::string missingRoot = home.file("registry/HKEY_LOCAL_MACHINE.reg");
  const std::string molfile = home.write("drug.mol", "ethanol\n  hand-written\n\n  0  0  0     0  0            999 V3000\n"
                                                     "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\n"
                                                     "M  V30 1 C 0 0 0 0\nM  V30 2 C 1.54 0 0 0\nM  V30 3 O 2.2 1.2 0 0\n"
                                                     "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\n"
                                                     "M  V30 END BOND\nM  V30 END CTAB\nM  END\n");
  fs::create_symlink(starter, home.file("link.dam"));
  fs::create_hard_link(starter, home.file("hard.dam"));
  fs::create_directory(home.file("x"));
  // A run opens Orvalis' key, as the dialog does, which makes the registry's file.
  ASSERT_EQ(run(orvalisMrm, "transitions --output " + shellQuoted(home.file("x/first.tsv"))).status, 0);
  // A method of another run's name that is a link to the table.
  fs::create_symlink(table, home.path() + "/Projects/Default/Acquisition Methods/Other 2.dam");
  std::vector<std::pair<std::string, std::optional<std::string>>> kept;
  const std::string registryLock = registry + ".lock";
  for (const auto& path : {starter, settings, table, registry, registryLock, molfile})
    kept.emplace_back(path, test::TempFolder::read(path));

  struct OutputCase {
    std::string program, args;
    int status;
    std::string err;
  };
  const std::string o = "orvalis-mrm: ";
  const std::string list = "transitions --format tsv --output ";
  const std::string usage = "run with --help for the usage\n";
  auto refused = [&](const std::string& option, const std::string& path, const std::string& what, const char* by) {
    return option + ": " + path + " is " + what + ", which the " + by + " would replace: name another file\n";
  };
  const std::vector<OutputCase> cases = {
      {orvalisMrm, list + shellQuoted(home.file("x/../link.dam")), 2,
       o + refused("--output", home.file("x/../link.dam"), "the starter method", "list") + o + usage},
      {orvalisMrm, list + shellQuoted(home.file("hard.dam")), 2,
       o + refused("--output", home.file("hard.dam"), "the starter method", "list") + o + usage},
      {orvalisMrm, list + shellQuoted(settings), 2, o + refused("--output", settings, "the settings file", "list") + o + usage},
      {orvalisMrm, list + shellQuoted(table), 2, o + refused("--output", table, "the transformation table", "list") + o + usage},
      {orvalisMrm, list + shellQuoted(registry), 2,
       o + refused("--output", registry, "the registry file of HKEY_CURRENT_USER", "list") + o + usage},
      {orvalisMrm, list + shellQuoted(missingRoot), 2,
       o + refused("--output", missingRoot, "the registry file of HKEY_LOCAL_MACHINE", "list") + o + usage},
      {orvalisMrm, "transitions --molfile " + shellQuoted(molfile) + " --output " + shellQuoted(molfile) + " --format tsv", 2,
       o + refused("--output", molfile, "the molfile", "list") + o + usage},
      // Standard output appended to the starter: the file named is the starter.
      {orvalisMrm, list + "/dev/stdout >> " + shellQuoted(starter), 2,
       o + refused("--output", "/dev/stdout", "the starter method", "list") + o + usage},
      {orvalisMrm, "generate --name Other --max 1", 1,
       o + "The new method 2 of 5, " + home.path() + "/Projects/Default/Acquisition Methods/Other 2.dam, would replace "
           "the transformation table, " + table + ": choose another new method name.\n"},
      {velmora, "method show " + shellQuoted(starter) + " --plot " + shellQuoted(home.file("link.dam")), 2,
       "velmora: " + refused("--plot", home.file("link.dam"), "the method shown", "map") + "velmora: " + usage},
      {velmora, "method show " + shellQuoted(starter) + " --plot " + shellQuoted(settings), 2,
       "velmora: " + refused("--plot", settings, "the settings file", "map") + "velmora: " + usage},
      {velmora, "method new " + shellQuoted(table) + " --force", 2,
       "velmora: " + refused("FILE", table, "the transformation table", "method") + "velmora: " + usage},
      {velmora, "method new " + shellQuoted(missingRoot), 2,
       "velmora: " + refused("FILE", missingRoot, "the registry file of HKEY_LOCAL_MACHINE", "method") + "velmora: " + usage},
      {velmora, "method new " + shellQuoted(registryLock) + " --force", 2,
       "velmora: " + refused("FILE", registryLock, "the registry lock of HKEY_CURRENT_USER", "method") + "velmora: " + usage},
      {orvalisMrm, list + shellQuoted(missingRoot + ".lock"), 2,
       o + refused("--output", missingRoot + ".lock", "the registry lock of HKEY_LOCAL_MACHINE", "list") + o + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = run(c.program, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  for (const auto& [path, bytes] : kept) {
    ASSERT_TRUE(bytes) << path;
    EXPECT_EQ(test::TempFolder::read(path), bytes) << path;
  }
  EXPECT_FALSE(fs::exists(missingRoot));
  EXPECT_FALSE(fs::exists(missingRoot + ".lock"));
  // Other names are written as ever.
  EXPECT_EQ(run(orvalisMrm, list + shellQuoted(home.file("x/list.tsv"))).status, 0);
  EXPECT_EQ(run(velmora, "method show " + shellQuoted(starter) + " --plot " + shellQuoted(home.file("x/map.svg"))).status, 0);
  // A refusal stands alone: no note of the run (here a row left out beside oxidation) comes first.
  ASSERT_EQ(run(orvalisMrm, "transformations add --use 1 CH4 Methane").status, 0);
  const auto noted = run(orvalisMrm, list + shellQuoted(home.file("x/noted.tsv")));
  ASSERT_EQ(noted.status, 0) << noted.err;
  ASSERT_NE(noted.err.find("note: "), std::string::npos) << noted.err;
  const auto alone = run(orvalisMrm, list + shellQuoted(settings));
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err, o + refused("--output", settings, "the settings file", "list") + o + usage);
}

// Orvalis' key is made at the launch when it is missing; where the store cannot save it (a full
// disk, a read-only file system, here a device in its file's place) the plug-in's message names no
// reason, and the store's follows it.
TEST_F(CommandLine, ARegistryKeyThatCannotBeMadeIsToldWithTheStoresReason) {
  const std::string root = home.file("registry/HKEY_CURRENT_USER.reg");
  fs::create_directory(home.file("registry"));
  fs::create_symlink("/dev/full", root);
  const std::string message = "orvalis-mrm: Cannot open registry key HKEY_CURRENT_USER -'Software\\VB and VBA Program "
                              "Settings\\Orvalis\\Settings'.\norvalis-mrm: Path/File access error: " + root +
                              " is a character device, not a regular file\n";
  for (const char* command : {"generate", "transitions"}) {
    SCOPED_TRACE(command);
    const auto r = run(orvalisMrm, command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
  }
}

// Every value given that is no number (or name) of its option's kind stops the command as a
// usage error naming the option and the text, before anything is read or saved.
TEST_F(CommandLine, AnOptionsValueOfTheWrongKindIsAUsageErrorNamingIt) {
  const std::string path = home.file("OrvalisMRM Settings.txt");
  const auto settings = test::TempFolder::read(path);
  const std::string number = "is a number (decimal separator \".\", no thousands separators), not ";
  const std::string mz = "is above 0 and at most 2000, not ";
  const std::string name = "--name: a method name ";
  const std::string folder = "is a file name without folder (no \"/\" or \"\\\", not \".\" or \"..\"), not ";
  struct ValueCase {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<ValueCase> cases = {
      {{"generate", "--dwell", "abc"}, "--dwell: a dwell time " + number + "abc"},
      {{"generate", "--dwell", "20ms"}, "--dwell: a dwell time " + number + "20ms"},
      {{"generate", "--dwell", ""}, "--dwell: a dwell time " + number + "\"\""},
      {{"generate", "--max", "abc"}, "--max: a whole number of transitions from 1 to 300, not abc"},
      {{"generate", "--max", "1e2"}, "--max: a whole number of transitions from 1 to 300, not 1e2"},
      {{"generate", "--max", " 2"}, "--max: a whole number of transitions from 1 to 300, not \" 2\""},
      {{"generate", "--max", "0"}, "--max: a whole number of transitions from 1 to 300, not 0"},
      {{"generate", "--max", "99999999999"}, "--max: a whole number of transitions from 1 to 300, not 99999999999"},
      {{"generate", "--parent", "abc"}, "--parent: a parent m/z " + number + "abc"},
      {{"generate", "--parent", "1,445.2"}, "--parent: a parent m/z " + number + "1,445.2"},
      {{"transitions", "--parent", ""}, "--parent: a parent m/z " + number + "\"\""},
      {{"generate", "--parent", "inf"}, "--parent: a parent m/z " + number + "inf"},
      {{"generate", "--parent", "-5"}, "--parent: a parent m/z " + mz + "-5"},
      {{"generate", "--parent", "1e300"}, "--parent: a parent m/z " + mz + "1e300"},
      {{"generate", "--parent", "2000.01"}, "--parent: a parent m/z " + mz + "2000.01"},
      {{"transitions", "--parent-formula", "C200H400N10O50"},
       "--parent-formula: the parent m/z 3743.91376036712 of C200H400N10O50 lies above 2000, the highest a parent m/z "
       "may be"},
      {{"generate", "--fragment", "263.1:35", "--fragment", ":20"}, "--fragment: a fragment needs its m/z (MZ:CE), not :20"},
      {{"generate", "--fragment", "263.1:35", "--fragment", "0:30"}, "--fragment: a fragment's m/z " + mz + "0 in 0:30"},
      {{"generate", "--fragment", "263.1:35", "--fragment", "-5:30"}, "--fragment: a fragment's m/z " + mz + "-5 in -5:30"},
      {{"generate", "--fragment", "2100:30"}, "--fragment: a fragment's m/z " + mz + "2100 in 2100:30"},
      {{"generate", "--fragment", "abc:30"}, "--fragment: a fragment's m/z " + number + "abc in abc:30"},
      {{"generate", "--fragment", "263.1:abc"}, "--fragment: a fragment's CE " + number + "abc in 263.1:abc"},
      {{"generate", "--fragment", "263.1:"}, "--fragment: a fragment's CE " + number + "\"\" in 263.1:"},
      {{"generate", "--fragment", "263.1:20:30"}, "--fragment: a fragment's CE " + number + "20:30 in 263.1:20:30"},
      {{"generate", "--fragment", "263.1:1e300"},
       "--fragment: a fragment's CE is a number of single precision (at most 3.40282346638529E+38 in size), not 1e300 "
       "in 263.1:1e300"},
      {{"generate", "--charge", "1.5"}, "--charge: a charge is a whole number from -20 to 20 other than 0, not 1.5"},
      {{"generate", "--product-charge", "0x1"}, "--product-charge: a charge is a whole number from -20 to 20 other than 0, not 0x1"},
      {{"generate", "--fragment", "263.1", "--ce-predict", "0.3,abc"},
       "--ce-predict: SLOPE,INTERCEPT is two numbers with a point decimal (0.034,3.314), not 0.3,abc"},
      {{"generate", "--name", " "}, name + "holds more than blanks and the extension .dam, not \" \""},
      {{"generate", "--name", ".dam"}, name + "holds more than blanks and the extension .dam, not .dam"},
      {{"generate", "--name", " Run"}, name + "has no blanks at either end, not \" Run\""},
      {{"generate", "--name", "Run .dam"}, name + "has no blanks at either end, not \"Run .dam\""},
      // Blanks beyond ASCII: a no-break space, an em space, a byte-order mark, an ideographic space.
      {{"generate", "--name", "\xC2\xA0Run"}, name + "has no blanks at either end, not \"\xC2\xA0Run\""},
      {{"generate", "--name", "Run\xE2\x80\x83"}, name + "has no blanks at either end, not \"Run\xE2\x80\x83\""},
      {{"generate", "--name", "\xEF\xBB\xBFRun"}, name + "has no blanks at either end, not \"\xEF\xBB\xBFRun\""},
      {{"generate", "--name", "\xE3\x80\x80.dam"},
       name + "holds more than blanks and the extension .dam, not \"\xE3\x80\x80.dam\""},
      {{"generate", "--name", "a/b"}, name + folder + "a/b"},
      {{"generate", "--name", ".."}, name + folder + ".."},
      {{"generate", "--name", "a\x1B" "b"}, name + "holds no control character (TAB, line feed, ...), not \"a\\x1bb\""},
      // Next line (a C1 control) and the line separator break a listing's line as a line feed does.
      {{"generate", "--name", "R\xC2\x85un"},
       name + "holds no control character (TAB, line feed, ...), not \"R\\xc2\\x85un\""},
      {{"generate", "--name", "Run\xE2\x80\xA8x"},
       name + "holds no control character (TAB, line feed, ...), not \"Run\\xe2\\x80\\xa8x\""},
      // Blanks that show as nothing: a zero width space, an ogham space mark.
      {{"generate", "--name", "Run\xE2\x80\x8B"}, name + "has no blanks at either end, not \"Run\xE2\x80\x8B\""},
      {{"generate", "--name", "\xE1\x9A\x80Run"}, name + "has no blanks at either end, not \"\xE1\x9A\x80Run\""},
      {{"transitions", "--output", ""}, "--output: a file to write, or - for standard output, not \"\""},
  };
  const std::string o = "orvalis-mrm: ";
  // In this process: the checks of the values run before anything is read or saved.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const auto r = runInProcess(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, o + c.message + "\n" + o + "run with --help for the usage\n");
  }
  EXPECT_EQ(test::TempFolder::read(path), settings);
  // The edges themselves are taken.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--parent", "2000", "--fragment", "263.1:35"}, {"--fragment", "2000:35", "--parent", "2000"}, {"--max", "+3"},
           {"--name", "My Run"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::vector<std::string> dryRun{"generate", "--dry-run"};
    dryRun.insert(dryRun.end(), args.begin(), args.end());
    const auto r = runInProcess(dryRun);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// A fragment above its parent at the same charge cannot be the parent's: the run goes on and says so.
TEST_F(CommandLine, AFragmentAboveItsParentIsWarnedOf) {
  const auto r = run(orvalisMrm, "transitions --parent 445.25 --fragment 263.1:35 --fragment 500:30");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\t500\t30\tparent"), std::string::npos) << r.out;
  // The metabolites' products above their precursors are left out and named.
  EXPECT_EQ(r.err, "orvalis-mrm: warning: fragment 2 (m/z 500) lies above the parent m/z 445.25 at the same charge, "
                   "where no fragment of the parent can lie\n"
                   "orvalis-mrm: note: Metabolite \"oxidation\" loses 2 transitions that cannot exist: fragment 2 "
                   "shifted 461.245 -> 515.995, above its precursor ion's mass; fragment 2 unchanged 461.245 -> 500, "
                   "above its precursor ion's mass\n"
                   "orvalis-mrm: note: Metabolite \"glucuronidation\" loses 1 transition that cannot exist: "
                   "fragment 2 shifted 621.282 -> 676.032, above its precursor ion's mass\n");
  // A doubly charged precursor's singly charged fragment may lie above it, up to its ion's mass.
  const auto doubly = run(orvalisMrm, "transitions --parent 445.25 --fragment 500:30 --charge 2 --product-charge 1");
  EXPECT_EQ(doubly.status, 0) << doubly.err;
  EXPECT_EQ(doubly.err, "");
  const auto heavier = run(orvalisMrm, "transitions --parent 445.25 --fragment 263.1:35 --fragment 900:30 --charge 2 "
                                       "--product-charge 1");
  EXPECT_EQ(heavier.status, 0) << heavier.err;
  EXPECT_EQ(heavier.err.substr(0, heavier.err.find('\n') + 1),
            "orvalis-mrm: warning: fragment 2 (m/z 900) lies above the parent m/z 445.25, whose ion of charge 2 is "
            "lighter than the fragment's of charge 1, where no fragment of the parent can lie\n");
}

// Used rows whose offsets are equal at one decimal give the same Q1s; the run keeps the first
// and names each row it leaves out, once.
TEST_F(CommandLine, RowsLeftOutForAnEqualOffsetAreNamed) {
  ASSERT_EQ(run(orvalisMrm, "transformations add --use 1 SO3 Sulfonation").status, 0);
  ASSERT_EQ(run(orvalisMrm, "transformations add --use 1 HPO3 Phosphorylation").status, 0);
  ASSERT_EQ(run(orvalisMrm, "transformations add --use 1 HPO3 Phosphate").status, 0);
  // The rows are numbered as the list numbers them.
  auto rowOf = [&](const std::string& name) {
    for (const auto& line : lines(run(orvalisMrm, "transformations list").out))
      if (line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
        return line.substr(0, line.find(' '));
    return std::string("none");
  };
  const std::string note = "orvalis-mrm: note: row ";
  const std::string sulfonation = " is left out: at one decimal its offset is that of row " + rowOf("Sulfonation") +
                                  " \"Sulfonation\" (79.957), whose transitions the run keeps\n";
  const std::string expected = note + rowOf("Phosphorylation") + " \"Phosphorylation\" (79.966)" + sulfonation + note +
                               rowOf("Phosphate") + " \"Phosphate\" (79.966)" + sulfonation;
  for (const char* command : {"transitions", "generate --dry-run"}) {
    SCOPED_TRACE(command);
    const auto r = run(orvalisMrm, command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, expected);
    // The list is as before: the first row's metabolite only.
    EXPECT_NE(r.out.find("Sulfonation"), std::string::npos);
    EXPECT_EQ(r.out.find("Phosph"), std::string::npos);
  }
}

// Preferences saved where the decimal separator is a comma hold numbers that a point locale
// does not read: the run names the file, the key and its text instead of the default it sees.
TEST_F(CommandLine, ASavedNumberOfEitherLocaleIsReadAndNoNumberIsNamedWithItsFile) {
  const std::string path = home.file("OrvalisMRM Settings.txt");
  const auto original = *test::TempFolder::read(path);
  const std::string reason = ", which is no number (a comma or a point before the decimals, no thousands separators): give ";
  struct SavedCase {
    std::string line, saved, first, option;  // first empty: the text is read and the run goes on
  };
  const std::vector<SavedCase> cases = {
      {"Dwell Time:\t20\r\n", "20,5", "", ""},
      {"Parent Mass:\t445.25\r\n", "445,25", "", ""},
      {"Dwell Time:\t20\r\n", "20 ms", "The saved dwell time cannot be used.", "--dwell MS"},
      {"Parent Mass:\t445.25\r\n", "1.445,25", "Please specify parent mass value.", "--parent MZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    auto text = original;
    ASSERT_NE(text.find(c.line), std::string::npos) << text;
    text.replace(text.find(c.line), c.line.size(), c.line.substr(0, c.line.find('\t') + 1) + c.saved + "\r\n");
    home.write("OrvalisMRM Settings.txt", text);
    const auto r = run(orvalisMrm, "generate --dry-run");
    if (c.first.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "orvalis-mrm: " + c.first + "\norvalis-mrm: " + path + " holds \"" +
                           c.line.substr(0, c.line.find('\t')) + "\" " + c.saved + reason + c.option +
                           ", which the run saves\n");
    }
    EXPECT_EQ(test::TempFolder::read(path), text);
  }
}

// A transition that cannot exist (a loss larger than its fragment, a product above its precursor)
// is left out of its metabolite's transitions and named once; the run goes on and saves.
TEST_F(CommandLine, ATransitionThatCannotExistIsLeftOutAndNamedOnce) {
  const struct {
    const char* row;  ///< transformations add arguments
    std::string run;  ///< generate's
    std::string note;
    std::string kept;  ///< a transition of the list that stays
  } cases[] = {
      {"--use -1 C2H2O Ketene", "--parent 152.07 --fragment 30.03:20",
       "Metabolite \"Ketene\" loses 1 transition that cannot exist: fragment 1 shifted 110.059 -> -11.981, at or "
       "below m/z 0",
       "110.059\t30.03\t20\tcommon fragment"},
      // Verapamil to D-617's partner: the N-dealkylation that keeps the dimethoxyphenethyl side.
      {"--use -1 C16H21NO2 N-dealkylation", "--parent 455.2904 --fragment 165.091:30",
       "Metabolite \"N-dealkylation\" loses 1 transition that cannot exist: fragment 1 shifted 196.1334 -> -94.066, "
       "at or below m/z 0",
       "196.1334\t165.091\t30\tcommon fragment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_EQ(run(orvalisMrm, std::string("transformations add ") + c.row).status, 0);
    const auto listed = run(orvalisMrm, "transitions " + c.run);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "orvalis-mrm: note: " + c.note + "\n");
    EXPECT_NE(listed.out.find(c.kept), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("\t-"), std::string::npos) << listed.out;
    const auto r = run(orvalisMrm, "generate " + c.run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "orvalis-mrm: note: " + c.note + "\n");
  }
}

// An IDA run's list holds the inclusion entries the method saves: the host refuses one below
// m/z 0 (the parent 10 loses CH2 twice over), and the dry run, the saved method and transitions
// give the same count.
TEST_F(CommandLine, AnIdaRunListsTheInclusionEntriesItSaves) {
  const std::string starter = shellQuoted(home.file("ida.dam"));
  const auto made = run(velmora, "method new " + starter + " --scan ida");
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(run(orvalisMrm, "transformations add --use -- -2 CH2 Didemethylation").status, 0);
  const std::string options = " --ida --parent 10 --starter " + starter + " --name Low";
  const auto rows = [](const std::string& table) {
    return static_cast<int>(std::count(table.begin(), table.end(), '\n')) - 1;  // the title line
  };
  const auto dry = run(orvalisMrm, "generate --dry-run" + options);
  ASSERT_EQ(dry.status, 0) << dry.err;
  const std::smatch count = [&] {
    std::smatch m;
    std::regex_search(dry.out, m, std::regex(R"(would write \S+ \((\d+) inclusion entries\)\n)"));
    return m;
  }();
  ASSERT_FALSE(count.empty()) << dry.out;
  const int entries = std::stoi(count[1]);
  EXPECT_EQ(rows(dry.out.substr(count.position(0) + count.length(0))), entries) << dry.out;
  EXPECT_EQ(dry.out.find("\t-"), std::string::npos) << dry.out;  // no entry below m/z 0

  const auto listed = run(orvalisMrm, "transitions" + options);
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(rows(listed.out), entries) << listed.out;
  const auto saved = run(orvalisMrm, "generate" + options);
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(saved.out.find("(" + std::to_string(entries) + " inclusion entries)"), std::string::npos) << saved.out;
}

// The starter's own name in the messages of a run: a TAB in its path is the reason it is refused,
// and a starter named like an older method of the run is no older method.
TEST_F(CommandLine, TheStarterIsNamedForWhatItIs) {
  const std::string tabbed = home.file("a\tb.dam");
  ASSERT_EQ(run(velmora, "method new " + shellQuoted(tabbed) + " --scan mrm").status, 0);
  const auto tab = run(orvalisMrm, "generate --mrm --parent 300 --fragment 100:20 --dwell 20 --starter " + shellQuoted(tabbed));
  EXPECT_EQ(tab.status, 1);
  EXPECT_EQ(tab.err, "orvalis-mrm: Please specify valid starter method.\norvalis-mrm: " + tabbed + ": the path holds a TAB or a "
                     "line break, which no starter path may hold (rename the file or its folder)\n");

  const std::string own2 = shellQuoted(home.file("X 2.dam"));
  ASSERT_EQ(run(velmora, "method new " + own2 + " --scan mrm").status, 0);
  const auto own = run(orvalisMrm, "generate --mrm --parent 300 --fragment 100:20 --dwell 20 --max 300 --starter " + own2 + " --name X");
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(own.err, "");
  ASSERT_EQ(run(velmora, "method new " + shellQuoted(home.file("X 3.dam")) + " --scan mrm").status, 0);
  const auto older = run(orvalisMrm, "generate --mrm --parent 300 --fragment 100:20 --dwell 20 --max 300 --starter " + own2 + " --name X");
  EXPECT_NE(older.err.find("1 older method of the name \"X\" was not written by this run and stays as it was: X 3.dam\n"),
            std::string::npos)
      << older.err;
}

// A folder where a method of the run goes would fail the run once the methods before it are in
// place; the launch refuses it, and so do the dry run and the list of what the run would write.
TEST_F(CommandLine, AFolderInAMethodsPlaceStopsTheLaunch) {
  const std::string methods = home.path() + "/Projects/Default/Acquisition Methods/";
  ASSERT_TRUE(fs::create_directory(methods + "Example New 2.dam"));
  const auto settings = test::TempFolder::read(home.file("OrvalisMRM Settings.txt"));
  for (const char* args : {"generate --max 1", "generate --max 1 --dry-run", "transitions --max 1"}) {
    SCOPED_TRACE(args);
    const auto r = run(orvalisMrm, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "orvalis-mrm: The new method 2 of 5, " + methods +
                         "Example New 2.dam, would take the place of a folder: move it away or choose another new "
                         "method name.\n");
    EXPECT_FALSE(fs::exists(methods + "Example New.dam"));
    EXPECT_EQ(test::TempFolder::read(home.file("OrvalisMRM Settings.txt")), settings);
  }
}

TEST_F(CommandLine, ASavedDwellTimeTheRunCannotUseIsRefusedBeforeSaving) {
  const std::string path = home.file("OrvalisMRM Settings.txt");
  const auto original = *test::TempFolder::read(path);
  const std::string dwell = "Dwell Time:\t20\r\n";
  ASSERT_NE(original.find(dwell), std::string::npos) << original;
  for (const char* saved : {"0", "-1", "20000"}) {
    SCOPED_TRACE(saved);
    auto text = original;
    text.replace(text.find(dwell), dwell.size(), "Dwell Time:\t" + std::string(saved) + "\r\n");
    home.write("OrvalisMRM Settings.txt", text);
    const auto r = run(orvalisMrm, "generate");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "orvalis-mrm: The saved dwell time " + std::string(saved) +
                         " ms cannot be used: a dwell time is above 0 and at most 10000 ms (--dwell MS gives one).\n");
    EXPECT_EQ(test::TempFolder::read(path), text);
    // A dwell time given replaces it.
    const auto given = run(orvalisMrm, "generate --dry-run --dwell 5");
    EXPECT_EQ(given.status, 0) << given.err;
  }
  // No settings file: nothing was saved, and the message says so.
  fs::remove(path);
  const auto r = run(orvalisMrm, "generate");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orvalis-mrm: The saved dwell time 0 ms cannot be used: a dwell time is above 0 and at most 10000 ms "
                   "(--dwell MS gives one).\norvalis-mrm: No settings are saved yet (" + path +
                       " is not there): --dwell MS gives the run its dwell time.\n");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(CommandLine, ANameWithTheMethodExtensionMeansTheNameWithout) {
  const std::string folder = home.path() + "/Projects/Default/Acquisition Methods/";
  for (const auto& [name, written] : {std::pair{"s.dam", "s.dam"}, std::pair{"s.DAM", "s.dam"},
                                      std::pair{"s.dam.dam", "s.dam.dam"}, std::pair{"s.damp", "s.damp.dam"},
                                      std::pair{"sdam", "sdam.dam"}}) {
    SCOPED_TRACE(name);
    const auto r = run(orvalisMrm, "generate --dry-run --name " + std::string(name));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("would write " + folder + written + " (", 0), 0u) << r.out;
  }
}

TEST_F(CommandLine, ACountIsAWholeNumberOrRefused) {
  const std::string file = home.file("counts.txt");
  // Each count the editor would round or misread is refused and nothing is written.
  for (const char* count : {"1.5", "2.0", "1e0", "0", "0x2", "40000", "' 2'", "++2", "''"}) {
    SCOPED_TRACE(count);
    const auto r = run(orvalisMrm, "transformations --file " + shellQuoted(file) + " add " + count + " O Ox");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("COUNT: a count is a whole number"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(file));
  }
  // A sign is read as written: gained twice, lost once.
  ASSERT_EQ(run(orvalisMrm, "transformations --file " + shellQuoted(file) + " add +2 O dioxidation").status, 0);
  ASSERT_EQ(run(orvalisMrm, "transformations --file " + shellQuoted(file) + " add -1 CH2 demethylation").status, 0);
  const auto list = run(orvalisMrm, "transformations --file " + shellQuoted(file) + " list");
  EXPECT_NE(list.out.find("2          O        31.990       dioxidation"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("-1         CH2      -14.016      demethylation"), std::string::npos) << list.out;

  // A count in the file that is no whole number: each command that loads the table says so, and
  // a run that makes formulas from the counts refuses it before anything is saved.
  const std::string path = home.file("OrvalisMRM Transformations.txt");
  auto text = *test::TempFolder::read(path);
  const std::string oxidation = "1\t1\t1\tO\t15.995\toxidation";
  ASSERT_NE(text.find(oxidation), std::string::npos) << text;
  text.replace(text.find(oxidation), oxidation.size(), "1\t1\t1.5\tO\t31.990\toxidation");
  home.write("OrvalisMRM Transformations.txt", text);
  const auto settings = test::TempFolder::read(home.file("OrvalisMRM Settings.txt"));
  const auto shown = run(orvalisMrm, "transformations list");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "orvalis-mrm: row 1 (oxidation): the count \"1.5\" is not a whole number from -32768 to "
                       "32767, not 0; its mass offset 31.990 may be that of another count\n");
  for (const char* command : {"generate", "transitions", "generate --dry-run"}) {
    SCOPED_TRACE(command);
    const auto r = run(orvalisMrm, std::string(command) + " --parent-formula C14H11Cl2NO2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "orvalis-mrm: Metabolite \"oxidation\": its count \"1.5\" is not a whole number from -32768 "
                     "to 32767, not 0.\n");
  }
  EXPECT_EQ(test::TempFolder::read(home.file("OrvalisMRM Settings.txt")), settings);
}

TEST_F(CommandLine, AnOptionGivenTwiceTakesItsLastValueAndFragmentsCollect) {
  const auto r = run(orvalisMrm, "generate --dry-run --max 5 --max 2 --name A --name B --fragment 263.1:35 "
                                 "--fragment 200:30 --mrm --mrm");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string folder = home.path() + "/Projects/Default/Acquisition Methods/";
  EXPECT_NE(r.out.find("would write " + folder + "B.dam (2 transitions)\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("A.dam"), std::string::npos) << r.out;
  // Both fragments are in the list: 2 x (parent + 2 offsets x 2 kinds) = 10 transitions, 2 a method.
  EXPECT_NE(r.out.find("would write " + folder + "B 5.dam (2 transitions)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\tfragment 2\n"), std::string::npos) << r.out;
}

TEST_F(CommandLine, ProgressLineOnlyOnATerminal) {
  const std::string folder = home.path() + "/Projects/Default/Acquisition Methods/";
  std::string wrote;
  for (const char* name : {"Example New.dam", "Example New 2.dam", "Example New 3.dam", "Example New 4.dam",
                           "Example New 5.dam"})
    wrote += "wrote " + folder + name + " (1 transition)\n";

  // Redirected: the "wrote" lines and nothing else.
  const auto plain = run(orvalisMrm, "generate --max 1");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, wrote);
  EXPECT_EQ(plain.err, "");

  // Standard error on a terminal shows the progress line; standard output stays as it was.
  const std::string outFile = home.file("out.txt");
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(120);
    ::setenv("VELMORA_HOME", home.path().c_str(), 1);
    ::setenv("LC_ALL", "C", 1);
    ::execl(orvalisMrm.c_str(), "orvalis-mrm", "generate", "--max", "1", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  std::string terminal;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) terminal.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;  // EIO once the child has closed the terminal
  }
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << terminal;
  EXPECT_EQ(test::TempFolder::read(outFile), wrote);
  for (int done = 1; done < 5; ++done)
    EXPECT_NE(terminal.find("orvalis-mrm: " + std::to_string(done) + " of 5 methods written"), std::string::npos)
        << terminal;
  // The line is erased in the end: the terminal is left clean.
  EXPECT_TRUE(terminal.ends_with("\r\033[K")) << terminal;
}

}  // namespace
