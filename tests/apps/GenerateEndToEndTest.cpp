// End to end: starters made by velmora, methods written by orvalis-mrm, read back by velmora.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Programs.h"
#include "support/SvgDocument.h"
#include "support/TempFolder.h"

namespace {

using nlohmann::json;

// Several tests share this text, and the dry run test compares it with the whole of standard
// error, so its wording and punctuation have to match the program's message exactly.
const std::string kReplaces = "The new method would replace the starter method. Please choose another new method name.";

using Result = test::ShellResult;

using test::shellQuoted;

class EndToEnd : public ::testing::Test {
 protected:
  // A missing velmora skips the test, because the starters are made with it and most results are
  // read back through it. A missing orvalis-mrm is a failure instead. Either one keeps the test
  // body from running.
  void SetUp() override {
    const std::string bin = test::buildDir() + "/bin";
    velmora = bin + "/velmora";
    orvalisMrm = bin + "/orvalis-mrm";
    if (!std::filesystem::exists(velmora)) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    ASSERT_TRUE(std::filesystem::exists(orvalisMrm));
    // The trailing slash matters: the tests build paths by plain concatenation, as in `methods +
    // "Run.dam"`.
    methods = home.path() + "/methods/";
    std::filesystem::create_directories(methods);
  }

  /// Runs a program with VELMORA_HOME set to the test's folder, in the locale given; as the user
  /// "nobody" when asked and running as root (root could write into a read-only folder).
  Result run(const std::string& program, const std::vector<std::string>& args, bool unprivileged = false,
             const std::string& locale = "C") {
    // Program and arguments are quoted one by one, so names holding spaces, quotes, a TAB or a
    // line end reach the program as a single argument. The two variables stand in front of the
    // whole command, so they are also inherited through `setpriv` when that is put in between.
    std::string cmd = "VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=" + shellQuoted(locale) + " ";
    // An ordinary user is already bound by file permissions, so the switch of user is needed only
    // for root; without root rights `setpriv` could not change the ids anyway.
    if (unprivileged && ::geteuid() == 0) cmd += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    cmd += shellQuoted(program);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    return test::runShell(cmd, home.path());
  }

  /// `program` where the user "nobody" can run it: the build folder may lie in a folder only
  /// its owner can enter (a clone under /root or mktemp -d), so the program and the build's
  /// libraries are copied into the test's folder, keeping the bin/ and lib/ beside each other
  /// that its RUNPATH expects. Empty, with the reason in `why`, when nobody cannot run it there.
  std::string reachableByNobody(const std::string& program, std::string& why) {
    namespace fs = std::filesystem;
    // The copy lies inside `home`, so the user nobody must be able to enter `home` itself: the
    // caller opens it to 0755 before calling this.
    const fs::path copy = fs::path(home.path()) / "nobody";
    std::error_code ec;
    fs::create_directories(copy / "bin", ec);
    fs::create_directories(copy / "lib", ec);
    // The extension has to be exactly ".so"; a versioned name such as libx.so.1 has the extension
    // ".1" and is passed over.
    for (const auto& entry : fs::directory_iterator(test::buildDir() + "/lib", ec))
      if (entry.is_regular_file() && entry.path().extension() == ".so")
        fs::copy_file(entry.path(), copy / "lib" / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    const fs::path target = copy / "bin" / fs::path(program).filename();
    fs::copy_file(program, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      why = "cannot copy " + program + ": " + ec.message();
      return {};
    }
    // What mode the new folders got depends on the umask. Nobody needs read and search permission
    // on all three to start the program and load its libraries.
    for (const auto& p : {copy, copy / "bin", copy / "lib"}) ::chmod(p.c_str(), 0755);
    // Trying `--version` as nobody tests the whole chain at once: the folders above the copy, the
    // file's execute permission and the loading of the libraries. Looking at the mode of the copy
    // alone would miss a closed parent folder.
    const std::string check = "setpriv --reuid=65534 --regid=65534 --clear-groups " + shellQuoted(target.string()) +
                              " --version >/dev/null 2>&1";
    if (std::system(check.c_str()) != 0) {
      why = "the user nobody cannot run programs in " + copy.string() + " (a folder on its path is closed to others)";
      return {};
    }
    return target.string();
  }

  // When the program fails, the expectation records its message first; parsing output that is not
  // JSON then throws, which ends the test as a failure.
  json show(const std::string& path) {
    const Result r = run(velmora, {"method", "show", path, "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
  }
  // The result is a reference into the argument, so the document has to outlive it. Callers that
  // pass the temporary from `show` copy the result into a `json` value, or use it within the same
  // expression; binding it to a reference would leave that dangling.
  static const json& msMethod(const json& method) {
    for (const auto& d : method.at("deviceMethods"))
      if (d.at("kind") == 0) return d;
    throw std::runtime_error("no MS device method");
  }

  // The ASSERT inside returns from this helper only. When a starter cannot be made, the test goes
  // on and its later checks fail too, so look at the first failure.
  void newStarter(const std::string& name, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"method", "new", methods + name};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = run(velmora, args);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // The two offsets in use set the counts expected elsewhere. With two fragments a run has 2 x (1
  // + 2 offsets x 2 kinds) = 10 transitions; Methane adds none, since 15.995 and 16.031 are both
  // 16.0 to one decimal. Changing a row here changes those numbers in several tests.
  void writeTransformations() {
    // Oxidation and glucuronidation used, methylation not, 16.031 repeats "16.0" and is dropped.
    std::ofstream out(home.file("OrvalisMRM Transformations.txt"), std::ios::binary);
    // The stream is binary so that the CR LF line ends are written as they stand.
    out << "      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n"
        << "1\t1\t1\tO\t15.995\tOxidation\r\n"
        << "2\t0\t1\tCH2\t14.016\tMethylation\r\n"
        << "3\t1\t1\tC6H8O6\t176.032\tGlucuronidation\r\n"
        << "4\t1\t1\tCH4\t16.031\tMethane\r\n";
  }

  /// What a run with writeTransformations' table says of the row it leaves out.
  const std::string kMethaneNote = "orvalis-mrm: note: row 4 \"Methane\" (16.031) is left out: at one decimal its "
                                   "offset is that of row 1 \"Oxidation\" (15.995), whose transitions the run keeps\n";

  // A valid command line on which tests change one thing at a time. It expects mrm.dam to exist in
  // the methods folder. The order counts: callers overwrite element 0 to change the subcommand and
  // erase element 1 to drop `--mrm`.
  std::vector<std::string> mrmArgs(const std::string& name) {
    return {"generate", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20", "--fragment", "150:35",
            "--starter", methods + "mrm.dam", "--name", name, "--dwell", "15", "--max", "4"};
  }

  /// `args` with every occurrence of the option change.front() (and its value) dropped and
  /// change (the option with its new values, one occurrence each) appended.
  static std::vector<std::string> replaced(const std::vector<std::string>& args, const std::vector<std::string>& change) {
    // For example, the base arguments with {"--fragment", "100:20", "150:200"} lose both of their
    // fragments and end in --fragment 100:20 --fragment 150:200. The replaced option moves to the
    // end of the line.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
      // What follows the option counts as its value unless it begins with two dashes. A negative
      // number such as -5 has one dash and is dropped with its option, while a flag followed by
      // another option is left in place.
      if (args[i] == change.front() && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        ++i;
        continue;
      }
      out.push_back(args[i]);
    }
    // A change of one element is a flag without a value, such as `--ida`, and is appended alone.
    if (change.size() == 1) {
      out.push_back(change.front());
    } else {
      for (std::size_t i = 1; i < change.size(); ++i) {
        out.push_back(change.front());
        out.push_back(change[i]);
      }
    }
    return out;
  }

  // The data folder for the programs and the working folder of their shell; settings,
  // transformation table and helper files of a test are all found here.
  test::TempFolder home;
  std::string velmora, orvalisMrm, methods;
};

// Checks the order of the transitions, how they are cut into methods, and the values stored for
// each one. The starter has three periods and the written methods one, so the check on the period
// count also shows that the others are dropped.
TEST_F(EndToEnd, MrmRunWritesSplitMethods) {
  newStarter("mrm.dam", {"--scan", "mrm", "--periods", "3", "--duration", "2.5", "--ce-limits", "5,130"});
  writeTransformations();
  const Result r = run(orvalisMrm, mrmArgs("Run"));
  ASSERT_EQ(r.status, 0) << r.err;

  // P -> F, then per offset P+o -> F+o and P+o -> F, for each fragment: 10 transitions, 4 per method.
  const std::vector<std::vector<std::array<double, 3>>> expected = {
      {{300, 100, 20}, {315.995, 115.995, 20}, {315.995, 100, 20}, {476.032, 276.032, 20}},
      {{476.032, 100, 20}, {300, 150, 35}, {315.995, 165.995, 35}, {315.995, 150, 35}},
      {{476.032, 326.032, 35}, {476.032, 150, 35}},
  };
  // The first method bears the plain name and numbering starts at 2, so there is no "Run 1.dam".
  const std::vector<std::string> names = {"Run.dam", "Run 2.dam", "Run 3.dam"};
  for (std::size_t j = 0; j < names.size(); ++j) {
    SCOPED_TRACE(names[j]);
    EXPECT_NE(r.out.find("wrote " + methods + names[j] + " (" + std::to_string(expected[j].size()) + " transitions)"),
              std::string::npos)
        << r.out;
    // velmora reads the file back, so the check covers what is stored in the method and not only
    // what the run reported.
    const json ms = msMethod(show(methods + names[j]));
    ASSERT_EQ(ms.at("periods").size(), 1u);
    const json& period = ms.at("periods").at(0);
    EXPECT_EQ(period.at("duration").get<double>(), 2.0);  // 2.5 rounds to the even 2
    const json& ranges = period.at("experiments").at(0).at("massRanges");
    ASSERT_EQ(ranges.size(), expected[j].size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      SCOPED_TRACE(i);
      // The first oxidation transition is 300 + 15.995 = 315.995 and 100 + 15.995 = 115.995. Such
      // sums are not exact in binary, hence the tolerance; dwell time and CE are passed on without
      // arithmetic and compared exactly.
      EXPECT_NEAR(ranges[i].at("q1").get<double>(), expected[j][i][0], 1e-9);
      EXPECT_NEAR(ranges[i].at("q3").get<double>(), expected[j][i][1], 1e-9);
      EXPECT_EQ(ranges[i].at("middle").get<double>(), 0.0);
      EXPECT_EQ(ranges[i].at("dwellTime").get<double>(), 15.0);
      for (const auto& p : ranges[i].at("parameters"))
        if (p.at("name") == "CE") {
          // The energy is constant over a transition: start and stop both hold the CE given with
          // the fragment, 20 for the first and 35 for the second.
          EXPECT_EQ(p.at("start").get<double>(), expected[j][i][2]);
          EXPECT_EQ(p.at("stop").get<double>(), expected[j][i][2]);
        }
    }
  }
  // Ten transitions at four a method make 4 + 4 + 2, so a fourth file would mean a wrong split.
  EXPECT_FALSE(std::filesystem::exists(methods + "Run 4.dam"));
  // The run saved its preferences: a second run with no options repeats it.
  EXPECT_TRUE(std::filesystem::exists(home.file("OrvalisMRM Settings.txt")));
  // Finding "Run 3.dam" with 2 transitions proves that the name, the starter's folder, both
  // fragments and the limit of 4 all came back from the settings file.
  const Result again = run(orvalisMrm, {"generate", "--dry-run"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("would write " + methods + "Run 3.dam (2 transitions)"), std::string::npos) << again.out;
}

// Without fragments the run lists precursor masses only: the parent once, then the mass of each
// used offset twice, 1 + 2 x 2 = 5 entries.
TEST_F(EndToEnd, IdaRunFillsTheInclusionList) {
  newStarter("ida.dam", {"--scan", "ida", "--periods", "2", "--duration", "3.5"});
  writeTransformations();
  // No --ida: the starter's first experiment selects the mode, as choosing it in the dialog does.
  const Result r = run(orvalisMrm, {"generate", "--parent", "300", "--starter", methods + "ida.dam", "--name", "Ida"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wrote " + methods + "Ida.dam (5 inclusion entries)"), std::string::npos) << r.out;
  const json ms = msMethod(show(methods + "Ida.dam"));
  ASSERT_EQ(ms.at("periods").size(), 1u);
  const json& period = ms.at("periods").at(0);
  // 3.5 becomes 4 here while 2.5 becomes 2 in the MRM test. Only the two together pin rounding to
  // even: rounding halves up would give 3 for 2.5, and cutting off would give 3 for 3.5.
  EXPECT_EQ(period.at("duration").get<double>(), 4.0);
  const json& ida = period.at("ida");
  EXPECT_EQ(ida.at("criteria").at("123").get<int>(), 1);
  std::vector<double> masses;
  for (const auto& e : ida.at("inclusionList")) {
    masses.push_back(e.at("mass").get<double>());
    EXPECT_EQ(e.at("values"), json::array({1, 0, 0}));
  }
  // The loop below runs over `masses` and indexes `expected` with the same counter, so the sizes
  // have to agree before it starts.
  ASSERT_EQ(masses.size(), 5u);
  const std::vector<double> expected = {300, 315.995, 315.995, 476.032, 476.032};
  for (std::size_t i = 0; i < masses.size(); ++i) EXPECT_NEAR(masses[i], expected[i], 1e-9) << i;
}

TEST_F(EndToEnd, BadInputFailsWithItsMessage) {
  newStarter("mrm.dam", {"--scan", "mrm", "--ce-limits", "5,130"});
  newStarter("full.dam", {"--scan", "q1"});
  home.write("methods/notes.dam", "these are notes, not a method\n");
  home.write("methods/tab\tin name.dam", "a file whose name holds a TAB\n");
  const auto starterBytes = test::TempFolder::read(methods + "mrm.dam");
  struct Case {
    const char* name;
    std::vector<std::string> extra;  // an option and its values, replacing that option's values
    std::string message;
    int status = 1;
  };
  const std::string usage = "\norvalis-mrm: run with --help for the usage";
  const std::string maxMessage = "--max: a whole number of transitions from 1 to 300, not ";
  const std::string controlGiven = "--name: a method name holds no control character (TAB, line feed, ...), not ";
  const std::vector<Case> cases = {
      {"max 0", {"--max", "0"}, maxMessage + "0" + usage, 2},
      {"max 301", {"--max", "301"}, maxMessage + "301" + usage, 2},
      {"CE above the limits", {"--fragment", "100:131"}, ":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0."},
      {"CE below the limits", {"--fragment", "100:4.9"}, ":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0."},
      {"starter not a method", {"--starter", methods + "notes.dam"}, ":GetAndProcess   "},
      {"starter missing", {"--starter", methods + "gone.dam"}, "Please specify valid starter method."},
      {"not an MRM starter", {"--starter", methods + "full.dam"}, ":GetAndProcess   The first experiment in the starter method must be an MRM experiment."},
      {"IDA on an MRM starter", {"--ida"}, "Selected method is not an IDA experiment."},
      {"name with a folder", {"--name", "../Escape"},
       "--name: a method name is a file name without folder (no \"/\" or \"\\\", not \".\" or \"..\"), not ../Escape" + usage, 2},
      {"fragment without CE", {"--fragment", "100"}, "Please specify CE for Fragment 1"},
      {"name of the starter", {"--name", "mrm"}, kReplaces},
      {"name with a line end and a key", {"--name", "Y\r\nParent Mass:\t999"},
       controlGiven + "\"Y\\r\\nParent Mass:\\t999\"" + usage, 2},
      {"name with a TAB", {"--name", "Tab\tName"}, controlGiven + "\"Tab\\tName\"" + usage, 2},
      {"starter path with a TAB", {"--starter", methods + "tab\tin name.dam"}, "Please specify valid starter method."},
      // The host would refuse it only while writing, after the settings are saved.
      {"negative dwell", {"--dwell", "-5"}, "--dwell: a dwell time is above 0 and at most 10000 ms, not -5\norvalis-mrm: run with --help for the usage", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto args = mrmArgs("Bad");
    if (c.extra.front() == "--ida") args.erase(args.begin() + 1);  // drop --mrm
    const Result r = run(orvalisMrm, replaced(args, c.extra));
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(methods + "Bad.dam"));
  }
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/Escape.dam"));
  EXPECT_EQ(test::TempFolder::read(methods + "mrm.dam"), starterBytes);

  // Usage errors.
  EXPECT_EQ(run(orvalisMrm, {"generate", "--mrm", "--ida"}).status, 2);
  EXPECT_EQ(run(orvalisMrm, {"generate", "--common-nl", "maybe"}).status, 2);
  EXPECT_EQ(run(orvalisMrm, {"generate", "--fragment", "1:5", "--fragment", "2:5", "--fragment", "3:5", "--fragment",
                             "4:5", "--fragment", "5:5", "--fragment", "6:5"})
                .status,
            2);
  // --orvalis without a registry entry naming an existing file.
  const Result orv = run(orvalisMrm, {"generate", "--orvalis", "--dry-run"});
  EXPECT_EQ(orv.status, 1);
  EXPECT_NE(orv.err.find("Use Orvalis Current Settings is not available"), std::string::npos) << orv.err;
}

TEST_F(EndToEnd, TwoRunsWritingTheSameNamesTakeTurns) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  // The two runs differ only in their dwell time; each writes ten methods of one transition.
  std::string script;
  for (const char* dwell : {"11", "22"}) {
    std::string cmd = "VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C timeout 60 " + shellQuoted(orvalisMrm);
    for (const auto& a : replaced(replaced(mrmArgs("Turn"), {"--dwell", dwell}), {"--max", "1"})) cmd += " " + shellQuoted(a);
    script += "(" + cmd + " >/dev/null || echo failed) & ";
  }
  script += "wait";
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const std::string out = home.file("both.txt");
    ASSERT_EQ(std::system((script + " >" + shellQuoted(out) + " 2>&1").c_str()), 0);
    // Nothing but, from the run that found the folder taken, that it waits for its turn.
    std::istringstream said(test::TempFolder::read(out).value_or("?"));
    for (std::string line; std::getline(said, line);)
      EXPECT_EQ(line, "orvalis-mrm: waiting: another run or edit is writing in " + methods.substr(0, methods.size() - 1) +
                          "; this one goes on when it ends");
    std::set<double> dwells;
    for (int j = 1; j <= 10; ++j) {
      const std::string name = methods + "Turn" + (j == 1 ? std::string() : " " + std::to_string(j)) + ".dam";
      std::ifstream in(name);
      ASSERT_TRUE(in) << name;
      const json doc = json::parse(in);
      for (const auto& range : msMethod(doc).at("periods").at(0).at("experiments").at(0).at("massRanges"))
        dwells.insert(range.at("dwellTime").get<double>());
    }
    EXPECT_EQ(dwells.size(), 1u) << "the methods on disk mix both runs";
  }
  // A run that finds the folder taken says once that it waits, then runs (the other here holds
  // the folder's lock for a second, as a run would).
  {
    std::string cmd = "VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C timeout 60 " + shellQuoted(orvalisMrm);
    for (const auto& a : replaced(mrmArgs("Turn"), {"--max", "1"})) cmd += " " + shellQuoted(a);
    const std::string out = home.file("waited.txt");
    const std::string held = "flock -x " + shellQuoted(methods) + " sleep 1 & sleep 0.3; " + cmd + " >/dev/null 2>" +
                             shellQuoted(out) + "; status=$?; wait; exit $status";
    ASSERT_EQ(std::system(("sh -c " + shellQuoted(held)).c_str()), 0);
    const std::string said = test::TempFolder::read(out).value_or("?");
    const std::string waiting = "orvalis-mrm: waiting: another run or edit is writing in " +
                                methods.substr(0, methods.size() - 1) + "; this one goes on when it ends\n";
    const auto at = said.find(waiting);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(waiting, at + 1), std::string::npos) << said;
  }
  // Taking turns leaves nothing beside the user's methods: no lock file, no temporary.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(methods))
    if (entry.path().filename().string().front() == '.') left.push_back(entry.path().filename().string());
  EXPECT_THAT(left, ::testing::IsEmpty());
}

// A first run fills the folder, then a second one with other values is run against the closed
// folder. The files of the first must come through unchanged.
TEST_F(EndToEnd, ReadOnlyFolderKeepsEarlierMethods) {
  // Every step as an ordinary user, so that the folder's permissions hold; the data folder is that
  // user's own (one that others may write to is refused).
  for (const auto& p : {home.path(), methods}) {
    ::chmod(p.c_str(), 0755);
    // Ownership has to go to the id that `setpriv` switches to, because with mode 0755 only the
    // owner may create files in these folders.
    if (::geteuid() == 0) (void)::chown(p.c_str(), 65534, 65534);
  }
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  std::string program = orvalisMrm;
  if (::geteuid() == 0) {
    std::string why;
    program = reachableByNobody(orvalisMrm, why);
    if (program.empty()) GTEST_SKIP() << why;
  }
  // This run writes three methods, Run.dam to Run 3.dam, with a dwell time of 15. It also shows
  // that the user can write here, so the later failure is due to the folder's mode.
  const Result first = run(program, mrmArgs("Run"), true);
  ASSERT_EQ(first.status, 0) << first.err;
  const auto before = test::TempFolder::read(methods + "Run.dam");
  ASSERT_TRUE(before);

  ::chmod(methods.c_str(), 0555);
  // The second run differs in dwell time and would make ten methods. A replaced Run.dam would
  // therefore differ in its bytes, and a new Run 4.dam would show that the run got past the old
  // names.
  const Result second = run(program, replaced(replaced(mrmArgs("Run"), {"--dwell", "40"}), {"--max", "1"}), true);
  ::chmod(methods.c_str(), 0777);
  // Root ignores the folder's mode, so a success here says that the switch of user had no effect
  // and not that the program is wrong. Write permission is given back before this line, so leaving
  // early does not leave a closed folder behind.
  if (second.status == 0 && ::geteuid() == 0) GTEST_SKIP() << "could not run as an ordinary user";
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find(":GetAndProcess   "), std::string::npos) << second.err;
  EXPECT_EQ(test::TempFolder::read(methods + "Run.dam"), before);
  EXPECT_TRUE(std::filesystem::exists(methods + "Run 2.dam"));
  // The first run stopped at Run 3.dam, so only the second could have made this file.
  EXPECT_FALSE(std::filesystem::exists(methods + "Run 4.dam"));
}

// A CE outside the starter's limits comes up while the methods are being written, and what was
// written before is not taken back. The line on standard output is how the user learns that
// Part.dam, with 300 -> 100 at CE 20, is in place although the run failed.
TEST_F(EndToEnd, AFailedRunNamesTheMethodsItWrote) {
  newStarter("mrm.dam", {"--scan", "mrm", "--ce-limits", "5,130"});
  // One transition a method; the second fragment's CE is beyond the limits.
  const Result r = run(orvalisMrm, replaced(replaced(mrmArgs("Part"), {"--fragment", "100:20", "150:200"}), {"--max", "1"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0."), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "wrote " + methods + "Part.dam (1 transition)\n");
  EXPECT_TRUE(std::filesystem::exists(methods + "Part.dam"));
  EXPECT_FALSE(std::filesystem::exists(methods + "Part 2.dam"));
}

// A folder where a method, a list or the table goes is refused as the FIFO is, saying what it is,
// and stays a folder.
TEST_F(EndToEnd, AFolderWhereAFileGoesIsNamedAsOne) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  newStarter("ida.dam", {"--scan", "ida"});
  writeTransformations();
  struct Case {
    const char* name;
    std::string folder;
    std::vector<std::string> args;
    std::string says;
  };
  // With `--max 2` the ten transitions make five methods, so the folder stands in the place of one
  // in the middle and the message counts it as 3 of 5.
  const std::string mrmFolder = methods + "Part 3.dam";
  const std::string tableFolder = home.file("tf");
  // The list of a run whose one method has its place free (Part.dam).
  auto listArgs = replaced(mrmArgs("Part"), {"--max", "300"});
  // The subcommand is the first element, so the arguments of a run become those of a list by
  // replacing it.
  listArgs.front() = "transitions";
  listArgs.insert(listArgs.end(), {"--output", home.file("list"), "--format", "tsv"});
  const Case cases[] = {
      // A method's place is looked at by the launch, before anything is saved.
      {"the third MRM method", mrmFolder, replaced(mrmArgs("Part"), {"--max", "2"}),
       "The new method 3 of 5, " + mrmFolder + ", would take the place of a folder: move it away or choose another "
       "new method name.\n"},
      {"the IDA method", methods + "I.dam",
       {"generate", "--ida", "--parent", "300", "--starter", methods + "ida.dam", "--name", "I"},
       "The new method 1 of 1, " + methods + "I.dam, would take the place of a folder: move it away or choose another "
       "new method name.\n"},
      {"the transition list", home.file("list"), listArgs,
       "Path/File access error: " + home.file("list") + " is a folder, not a regular file\n"},
      {"the transformation table", tableFolder, {"transformations", "--file", tableFolder, "list"},
       "Path/File access error: " + tableFolder + " is a folder, not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folders are not removed between cases. "Part 3.dam" is still there when the transition
    // list is tried, which is why that case puts all transitions into one method: a split list
    // would be refused for this folder and not for its own.
    std::filesystem::create_directory(c.folder);
    const Result r = run(orvalisMrm, c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(c.folder));
  }
}

// One run is printed in three formats. Its name holds a comma and quotes to show how each format
// treats them: unchanged in the tab-separated columns, quoted with doubled quotes in the
// comma-separated list, and reduced in the identifiers of the third.
TEST_F(EndToEnd, TransitionListFormats) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  ASSERT_EQ(run(orvalisMrm, mrmArgs("My, \"List\"")).status, 0);
  // No options are given: the list is built from the settings that the run above has saved.
  const Result tsv = run(orvalisMrm, {"transitions"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')), "Method\tQ1\tQ3\tCE\tSource\tTransformation\tProduct");
  // At four transitions a method this is the fifth, so it opens the second method and the row
  // bears the name with the 2.
  EXPECT_NE(tsv.out.find("\n" "My, \"List\" 2.dam\t476.032\t100\t20\tcommon fragment\tGlucuronidation\tfragment 1\n"),
            std::string::npos)
      << tsv.out;

  const Result sky = run(orvalisMrm, {"transitions", "--format", "skyline"});
  ASSERT_EQ(sky.status, 0) << sky.err;
  EXPECT_EQ(sky.out.substr(0, sky.out.find('\n')),
            "Molecule List Name,Precursor Name,Precursor m/z,Precursor Charge,Product Name,Product m/z,Product Charge,"
            "Explicit Collision Energy,Explicit Declustering Potential,Note");
  // The drug is the molecule list; each metabolite is named after it; the starter's DP is 80.
  EXPECT_NE(sky.out.find("\n\"My, \"\"List\"\"\",\"My, \"\"List\"\" + Oxidation\",315.995,1,fragment 1 + Oxidation,"
                         "115.995,1,20,80,common neutral loss of fragment 1; Oxidation: 1 x O (+15.995)\n"),
            std::string::npos)
      << sky.out;

  const Result oms = run(orvalisMrm, {"transitions", "--format", "openms"});
  ASSERT_EQ(oms.status, 0) << oms.err;
  EXPECT_EQ(oms.out.substr(0, oms.out.find('\n')),
            "PrecursorMz\tProductMz\tPrecursorCharge\tProductCharge\tLibraryIntensity\tNormalizedRetentionTime\t"
            "CompoundName\tCollisionEnergy\tTransitionGroupId\tTransitionId\tDecoy\tAnnotation");
  // In the identifiers the comma, space and quote in the middle become one underscore and the
  // closing quote is dropped, giving My_List. The name column beside them keeps the text as it
  // was.
  EXPECT_NE(oms.out.find("\n300\t150\t1\t1\t1\t-1\tMy, \"List\"\t35\tMy_List\tMy_List_F2\t0\tparent; fragment 2\n"),
            std::string::npos)
      << oms.out;
  // One line per transition under the header.
  EXPECT_EQ(std::count(oms.out.begin(), oms.out.end(), '\n'), 11);
}

// "-" and /dev/stdout are standard output. A FIFO or a device, over which no temporary can be
// renamed, takes the list straight (TSV without --format, as standard output), a failed write
// named; nothing is left beside it.
TEST_F(EndToEnd, TheListGoesToStandardOutputAPipeOrADevice) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  ASSERT_EQ(run(orvalisMrm, mrmArgs("Run")).status, 0);
  const Result printed = run(orvalisMrm, {"transitions"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  for (const char* standardOutput : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(standardOutput);
    const Result r = run(orvalisMrm, {"transitions", "--output", standardOutput});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, printed.out);
  }
  EXPECT_FALSE(std::filesystem::exists(home.file("-")));

  const std::string fifo = home.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::atomic<bool> read{false};
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    read = true;
  });
  const Result piped = run(orvalisMrm, {"transitions", "--output", fifo});
  // A program that never opened the FIFO leaves the reader waiting to open it: a writer ends that.
  while (!read) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "wrote " + fifo + "\n");
  EXPECT_EQ(received, printed.out);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::vector<std::string> hidden;
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))
    if (entry.path().filename().string().rfind(".pipe", 0) == 0) hidden.push_back(entry.path().filename().string());
  EXPECT_THAT(hidden, ::testing::IsEmpty());

  const Result full = run(orvalisMrm, {"transitions", "--output", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "");
  EXPECT_EQ(full.err, kMethaneNote + "orvalis-mrm: Disk full: /dev/full\n");
}

// A run that writes fewer methods than an earlier run of its name leaves the earlier run's
// higher-numbered methods as they were, and names them; files of any other name are not its own.
TEST_F(EndToEnd, OlderMethodsOfTheNameThatARunDidNotWriteAreNamed) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  auto runWithMax = [&](const char* max) { return run(orvalisMrm, replaced(mrmArgs("Run"), {"--max", max})); };
  const Result first = runWithMax("1");  // Run.dam, Run 2.dam ... Run 10.dam
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, kMethaneNote);
  for (const char* other : {"Run 03.dam", "Run 1.dam", "Run 11.DAM", "Run 2 3.dam", "Runs 12.dam", "Run 13.dam.bak"})
    home.write("methods/" + std::string(other), "not this run's\n");
  std::filesystem::create_directory(methods + "Run 14.dam");
  auto name = [](int n) { return "Run " + std::to_string(n) + ".dam"; };
  const auto sixth = test::TempFolder::read(methods + name(6));

  struct Case {
    const char* what;
    const char* max;
    int removedFrom;  // methods from this number on are removed first; 0: none
    std::string note;
  };
  const std::string o = "orvalis-mrm: note: ";
  const std::vector<Case> cases = {
      {"as many as before", "1", 0, ""},
      {"five fewer", "2", 0,
       o + "5 older methods of the name \"Run\" were not written by this run and stay as they were: Run 6.dam, "
           "Run 7.dam, Run 8.dam and 2 more\n"},
      {"one fewer", "2", 7,
       o + "1 older method of the name \"Run\" was not written by this run and stays as it was: Run 6.dam\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int n = c.removedFrom; n > 0 && n <= 10; ++n) std::filesystem::remove(methods + name(n));
    const Result r = runWithMax(c.max);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, kMethaneNote + c.note);
  }
  EXPECT_EQ(test::TempFolder::read(methods + name(6)), sixth);
  for (const char* other : {"Run 03.dam", "Run 1.dam", "Run 11.DAM", "Run 2 3.dam", "Runs 12.dam", "Run 13.dam.bak"})
    EXPECT_TRUE(std::filesystem::exists(methods + other)) << other;
}

// A run killed while it placed its methods left a record of the renames beside them: the next
// program that saves into that folder, whatever it saves, places the rest first and says so once;
// a record that names anything but a temporary of a file of its folder is left, and said.
TEST_F(EndToEnd, TheNextSaveInAFolderCompletesARunCutShortAndSaysSo) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  const std::string folder = methods.substr(0, methods.size() - 1);
  struct CutShortCase {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string secondTarget;  // the record's second target
    std::string said;
  };
  std::vector<std::string> listArgs = replaced(mrmArgs("Run"), {"--output", methods + "list.tsv"});
  listArgs.front() = "transitions";
  const std::string placed = "completed the placing of 2 methods that an earlier run, cut short, had begun in " + folder;
  const std::vector<CutShortCase> cases = {
      {"generate", orvalisMrm, mrmArgs("Run"), "Old 2.dam", "orvalis-mrm: " + placed + "\n"},
      {"transitions --output", orvalisMrm, listArgs, "Old 2.dam", "orvalis-mrm: " + placed + "\n"},
      {"velmora method new", velmora, {"method", "new", methods + "new.dam"}, "Old 2.dam", "velmora: " + placed + "\n"},
      {"a record naming another folder", orvalisMrm, mrmArgs("Run"), "../Old 2.dam",
       "orvalis-mrm: note: " + folder + "/.orv-commit.~RRRRRR, the record of an earlier run's placing of methods, is "
       "left as it is: it names \"../Old 2.dam\", which is no file of its folder; nothing was placed from it. Look at "
       "the methods in " + folder + ", then remove it.\n"},
  };
  for (const CutShortCase& c : cases) {
    SCOPED_TRACE(c.what);
    home.write("methods/Old.dam", "old 1");
    home.write("methods/Old 2.dam", "old 2");
    home.write("methods/.Old.dam.~AAAAAA", "new 1");
    home.write("methods/.Old 2.dam.~BBBBBB", "new 2");
    // As the killed run staged them: each temporary's inode, size and time, and its old file's.
    const auto files = [&](const std::string& temp, const std::string& target) {
      struct stat t {}, g {};
      const bool there = ::lstat((methods + target).c_str(), &g) == 0;
      EXPECT_EQ(::lstat((methods + temp).c_str(), &t), 0);
      const auto ns = [](const struct stat& st) {
        return std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
      };
      return temp + '\0' + target + '\0' + std::to_string(t.st_ino) + ' ' + std::to_string(t.st_size) + ' ' + ns(t) +
             ' ' + (there ? std::to_string(g.st_ino) + ' ' + std::to_string(g.st_size) + ' ' + ns(g) : "0 0 0") + '\0';
    };
    home.write("methods/.orv-commit.~RRRRRR", "orvalis commit record 2\n" + files(".Old.dam.~AAAAAA", "Old.dam") +
                                                  files(".Old 2.dam.~BBBBBB", c.secondTarget) + "end\n");
    const Result r = run(c.program, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Said once, whatever else the run says (the table's notes).
    std::size_t times = 0;
    for (auto at = r.err.find(c.said); at != std::string::npos; at = r.err.find(c.said, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << r.err;
    const bool done = c.said.find(placed) != std::string::npos;
    EXPECT_EQ(r.err.find("completed the placing") != std::string::npos, done) << r.err;
    EXPECT_EQ(test::TempFolder::read(methods + "Old.dam"), done ? "new 1" : "old 1");
    EXPECT_EQ(test::TempFolder::read(methods + "Old 2.dam"), done ? "new 2" : "old 2");
    EXPECT_EQ(std::filesystem::exists(methods + ".orv-commit.~RRRRRR"), !done);
    for (const char* left : {".orv-commit.~RRRRRR", ".Old.dam.~AAAAAA", ".Old 2.dam.~BBBBBB"})
      std::filesystem::remove(methods + left);
  }
}

// With the drug's structure, a conjugate at a carboxylic acid loses its shifted product unless
// asked for, and the Source column says why each metabolite transition is there.
TEST_F(EndToEnd, StructureJudgesTheShiftedProducts) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();  // oxidation +15.995 and glucuronidation +176.032 in use
  {
    // Multiples: two oxidations need two oxidation sites, two glucuronides two hydroxyls.
    std::ofstream more(home.file("OrvalisMRM Transformations.txt"), std::ios::binary | std::ios::app);
    more << "5\t1\t2\tO\t31.990\tDi-oxidation\r\n6\t1\t2\tC6H8O6\t352.064\tBis-glucuronide\r\n";
  }
  const std::vector<std::string> args = {"transitions", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20",
                                         "--starter", methods + "mrm.dam", "--name", "Drug", "--dwell", "15", "--max", "50"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  const std::string diclofenac = "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl";  // glucuronide only at its acid
  const std::string acetaminophen = "CC(=O)Nc1ccc(O)cc1";           // glucuronide at its phenol
  const std::string oxidation = "aromatic hydroxylation (7 sites) / aliphatic hydroxylation (1 site)";
  const std::string acyl =
      "acyl glucuronidation (1 site); conjugate at a carboxylic acid, so its common neutral loss (shifted product) "
      "transitions are ";
  const std::string noSites = "in the table; the structure offers no sites for its whole change";
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    std::vector<std::string> present;  // lines of the table, Method column left out
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"no structure: today's list", {},
       {"300\t100\t20\tparent\t\tfragment 1", "476.032\t276.032\t20\tcommon neutral loss\tGlucuronidation\tfragment 1 + Glucuronidation",
        "476.032\t100\t20\tcommon fragment\tGlucuronidation\tfragment 1"},
       {}},
      {"diclofenac", {"--smiles", diclofenac},
       {"315.995\t115.995\t20\tcommon neutral loss: " + oxidation + "\tOxidation\tfragment 1 + Oxidation",
        "476.032\t100\t20\tcommon fragment: " + acyl + "left out\tGlucuronidation\tfragment 1",
        "331.99\t131.99\t20\tcommon neutral loss: 2 x (" + oxidation + ")\tDi-oxidation\tfragment 1 + Di-oxidation",
        "652.064\t100\t20\tcommon fragment: " + noSites + "\tBis-glucuronide\tfragment 1"},
       {"476.032\t276.032"}},
      // The conjugate's own loss stays; its reason names the transitions left out. A row that
      // holds no conjugate has no such loss.
      {"diclofenac, conjugate loss", {"--smiles", diclofenac, "--conjugate-loss", "on"},
       {"476.032\t300\t20\tconjugate loss: " + acyl + "left out\tGlucuronidation\tparent"},
       {"476.032\t276.032", "331.99\t300"}},
      {"diclofenac, all shifted", {"--smiles", diclofenac, "--all-shifted"},
       {"476.032\t276.032\t20\tcommon neutral loss: " + acyl + "kept (--all-shifted)\tGlucuronidation\tfragment 1 + Glucuronidation"},
       {}},
      // A phenol's glucuronide leaves first in the collision cell: its fragments show unchanged.
      {"acetaminophen", {"--smiles", acetaminophen},
       {"476.032\t100\t20\tcommon fragment: glucuronidation (phenol) (1 site)\tGlucuronidation\tfragment 1",
        "331.99\t131.99\t20\tcommon neutral loss: 2 x (aromatic hydroxylation (4 sites) / aliphatic hydroxylation (1 site))"
        "\tDi-oxidation\tfragment 1 + Di-oxidation",
        "652.064\t452.064\t20\tcommon neutral loss: " + noSites + "\tBis-glucuronide\tfragment 1 + Bis-glucuronide"},
       {"476.032\t276.032"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run(orvalisMrm, with(c.extra));
    ASSERT_EQ(r.status, 0) << r.err;
    // With a structure the Source also says which product of the fragment is kept and why.
    auto shows = [&](const std::string& line) {
      std::size_t cut = 0;
      for (int tab = 0; tab < 4 && cut != std::string::npos; ++tab) cut = line.find('\t', cut + (tab ? 1 : 0));
      const std::string head = "Drug.dam\t" + line.substr(0, cut), tail = line.substr(cut) + "\n";
      for (std::size_t at = r.out.find(head); at != std::string::npos; at = r.out.find(head, at + 1)) {
        const std::size_t end = r.out.find('\n', at) + 1;
        const std::string rest = r.out.substr(at + head.size(), end - at - head.size());
        if (rest == tail || (rest.rfind("; fragment ", 0) == 0 && rest.size() > tail.size() &&
                             rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0))
          return true;
      }
      return false;
    };
    for (const auto& line : c.present) EXPECT_TRUE(shows(line)) << line << "\n" << r.out;
    for (const auto& line : c.absent) EXPECT_EQ(r.out.find("Drug.dam\t" + line), std::string::npos) << line;
  }

  // An unreadable structure stops the run before its checks: nothing written, settings included.
  const Result bad = run(orvalisMrm, {"generate", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20",
                                      "--starter", methods + "mrm.dam", "--name", "Bad", "--dwell", "15", "--max", "50",
                                      "--smiles", "C1CC"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("orvalis-mrm: the SMILES could not be read: SMILES Parse Error: unclosed ring"), std::string::npos)
      << bad.err;
  EXPECT_FALSE(std::filesystem::exists(methods + "Bad.dam"));
  EXPECT_FALSE(std::filesystem::exists(home.file("OrvalisMRM Settings.txt")));
}

// A structure gives the parent's formula: the list is the one --parent-formula gives, with
// the adduct the given parent m/z is; a parent m/z it explains under no common ion is warned of,
// and the run writes what it wrote before; under a given adduct it is refused.
TEST_F(EndToEnd, StructureGivesTheParentFormula) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();  // oxidation +15.995 and glucuronidation +176.032 in use
  const std::string diclofenac = "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl";
  // Acetaminophen drawn in Kekule form, its atoms a little apart.
  std::string atoms, bonds;
  const std::vector<std::string> elements = {"C", "C", "O", "N", "C", "C", "C", "C", "O", "C", "C"};
  for (std::size_t k = 0; k < elements.size(); ++k) {
    char line[80];
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                  1.5 * static_cast<double>(k), static_cast<double>(k % 2), 0.0, elements[k].c_str());
    atoms += line;
  }
  for (const auto& [a, b, order] : std::vector<std::array<int, 3>>{
           {1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 2}, {6, 7, 1}, {7, 8, 2}, {8, 9, 1}, {8, 10, 1},
           {10, 11, 2}, {11, 5, 1}}) {
    char line[40];
    std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", a, b, order);
    bonds += line;
  }
  const std::string molfile =
      home.write("acetaminophen.mol", "acetaminophen\n  hand-written\n\n 11 11  0  0  0  0  0  0  0  0999 V2000\n" +
                                          atoms + bonds + "M  END\n");
  const std::vector<std::string> args = {"transitions", "--mrm", "--internal", "--starter", methods + "mrm.dam",
                                         "--name", "Drug", "--dwell", "15", "--max", "50"};
  // Each row's Q1, Q3, transformation, product, formula and adduct: the Source says more with a
  // structure, and the CE is the fragment's.
  auto listOf = [&](std::vector<std::string> extra, Result* result = nullptr) {
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    // A fragment of each drug: diclofenac's 250.0, acetaminophen's 110.06.
    const bool diclofenacRun =
        std::any_of(extra.begin(), extra.end(), [](const std::string& a) { return a.find("Cl") != std::string::npos; });
    all.insert(all.end(), {"--fragment", diclofenacRun ? "250:20" : "110.06:20"});
    const Result r = run(orvalisMrm, all);
    if (result) *result = r;
    std::vector<std::string> rows;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
      std::string row;
      for (std::size_t k : {1, 2, 5, 6, 7, 8}) row += (k < cells.size() ? cells[k] : "-") + "|";
      rows.push_back(row);
    }
    return rows;
  };
  struct Case {
    const char* what;
    std::vector<std::string> given;
    std::vector<std::string> sameAs;  // the same run with these options in place of the formula's source
    int status;
    std::string said;  // on standard error
  };
  const std::string smiles = "--smiles", formula = "--parent-formula";
  const std::vector<Case> cases = {
      {"SMILES alone", {smiles, diclofenac}, {smiles, diclofenac, formula, "C14H11Cl2NO2"}, 0, ""},
      {"SMILES and its [M+H]+", {smiles, diclofenac, "--parent", "296.024"},
       {smiles, diclofenac, formula, "C14H11Cl2NO2", "--parent", "296.024"}, 0, ""},
      {"SMILES and its [M+Na]+", {smiles, diclofenac, "--parent", "318.006"},
       {smiles, diclofenac, formula, "C14H11Cl2NO2", "--adduct", "[M+Na]+", "--parent", "318.006"}, 0,
       "orvalis-mrm: note: the parent m/z 318.006 is the m/z 318.0059 of the structure's C14H11Cl2NO2 (--smiles) "
       "[M+Na]+, not [M+H]+: its ions are taken as [M+Na]+ (--adduct names another)\n"},
      // The structure's formula left aside: the parent m/z and the offsets, as before.
      {"SMILES and another m/z", {smiles, diclofenac, "--parent", "300"}, {}, 0,
       "orvalis-mrm: warning: the parent m/z 300 is not the m/z 296.024 of the structure's C14H11Cl2NO2 (--smiles) "
       "[M+H]+ nor that of another common ion of charge 1 within 0.01: the metabolites' m/z come from the parent "
       "m/z and the table's offsets, without formulas (--adduct names the ion, --parent-formula the formula)\n"},
      {"SMILES, another m/z and the adduct", {smiles, diclofenac, "--parent", "300", "--adduct", "[M+H]+"}, {}, 1,
       "orvalis-mrm: The parent m/z 300 and the m/z 296.024 of the structure's C14H11Cl2NO2 (--smiles) [M+H]+ "
       "differ by more than 0.01.\n"},
      {"molfile", {"--molfile", molfile}, {"--molfile", molfile, formula, "C8H9NO2"}, 0, ""},
      {"molfile and the SMILES alike", {"--molfile", molfile}, {smiles, "CC(=O)Nc1ccc(O)cc1"}, 0, ""},
      {"the salt of a SMILES", {smiles, "[Na+].[O-]C(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl"},
       {smiles, "[Na+].[O-]C(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl", formula, "C14H11Cl2NO2"}, 0,
       "orvalis-mrm: note: the parent formula is C14H11Cl2NO2, the structure's largest part as a neutral molecule; "
       "left out: Na\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r;
    const auto rows = listOf(c.given, &r);
    EXPECT_EQ(r.status, c.status);
    // Notes of the table (its row left out) aside, the run says this and nothing else.
    std::string err = r.err;
    if (const auto at = err.find(kMethaneNote); at != std::string::npos) err.erase(at, kMethaneNote.size());
    EXPECT_EQ(err, c.said);
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
      continue;
    }
    if (!c.sameAs.empty()) {
      Result same;
      EXPECT_EQ(rows, listOf(c.sameAs, &same));
      EXPECT_EQ(same.status, 0) << same.err;
    }
    ASSERT_GE(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0], "Q1|Q3|Transformation|Product|" + std::string(c.sameAs.empty() ? "-|-|" : "Formula|Adduct|"));
  }
  // The exact m/z of diclofenac's ions, and the old arithmetic where the formula is left aside.
  const auto alone = listOf({smiles, diclofenac});
  EXPECT_EQ(alone[1].substr(0, 11), "296.0239604") << alone[1];
  const auto other = listOf({smiles, diclofenac, "--parent", "300"});
  EXPECT_NE(std::find(other.begin(), other.end(), "315.995|265.995|Oxidation|fragment 1 + Oxidation|-|-|"), other.end());
}

// The starter is never replaced, by its own name nor by a numbered name of the run, whichever
// way its path is spelt; nothing is written, not even the settings.
TEST_F(EndToEnd, RunThatWouldReplaceTheStarterWritesNothing) {
  newStarter("Example MRM.dam", {"--scan", "mrm", "--periods", "3"});
  newStarter("Run 2.dam", {"--scan", "mrm"});
  // The link gives the starter a second path with a different file name, so comparing names as
  // text would not notice that the run replaces it.
  std::filesystem::create_symlink(methods + "Example MRM.dam", methods + "link.dam");
  const auto example = test::TempFolder::read(methods + "Example MRM.dam");
  const auto numbered = test::TempFolder::read(methods + "Run 2.dam");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"own name", {"--starter", methods + "Example MRM.dam", "--name", "Example MRM"}},
      {"own name, ./ in the path", {"--starter", methods + "./Example MRM.dam", "--name", "Example MRM"}},
      {"through a link", {"--starter", methods + "link.dam", "--name", "Example MRM"}},
      {"a numbered name", {"--starter", methods + "Run 2.dam", "--name", "Run", "--max", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"generate", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20",
                                     "--fragment", "150:35", "--dwell", "15", "--max", "4"};
    // The case's arguments are pairs of option and value, taken two at a time; each pair replaces
    // the base value or is added when the base has none. The numbered case needs its `--max 1` so
    // that the run has a second method, whose name is then the starter's.
    for (std::size_t i = 0; i + 1 < c.args.size(); i += 2) args = replaced(args, {c.args[i], c.args[i + 1]});
    const Result r = run(orvalisMrm, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(kReplaces), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(test::TempFolder::read(methods + "Example MRM.dam"), example);
  EXPECT_EQ(test::TempFolder::read(methods + "Run 2.dam"), numbered);
  EXPECT_FALSE(std::filesystem::exists(methods + "Run.dam"));
  EXPECT_FALSE(std::filesystem::exists(home.file("OrvalisMRM Settings.txt")));
  // With one method the run does not reach "Run 2.dam".
  const Result ok = run(orvalisMrm, {"generate", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20",
                                     "--starter", methods + "Run 2.dam", "--name", "Run", "--dwell", "15", "--max", "4"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(test::TempFolder::read(methods + "Run 2.dam"), numbered);
}

// The dry run and the export go through every check of the run, the host's limits included,
// with the run's message and status, and write nothing.
TEST_F(EndToEnd, DryRunAndExportRefuseWhatTheRunRefuses) {
  newStarter("mrm.dam", {"--scan", "mrm", "--ce-limits", "5,130"});
  struct Case {
    const char* name;
    std::vector<std::string> change;
    std::string message;
    int status = 1;
    std::vector<std::string> more = {};  // options added
  };
  const std::vector<Case> cases = {
      {"CE above the limits", {"--fragment", "100:140"}, ":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0."},
      {"predicted CE above the limits", {"--fragment", "100"},
       ":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0.\norvalis-mrm: The parent with fragment 1 gives the "
       "transition 300 -> 100 a predicted CE of 151, above the starter's CE maximum 130: change --ce-predict or give "
       "the fragment its CE (--fragment MZ:CE).",
       1, {"--ce-predict", "0.5,1"}},
      // Refused before the host sees it, as a usage error.
      {"negative dwell", {"--dwell", "-5"}, "--dwell: a dwell time is above 0 and at most 10000 ms, not -5\norvalis-mrm: run with --help for the usage", 2},
      {"name of the starter", {"--name", "mrm"}, kReplaces},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto args = replaced(mrmArgs("Dry"), c.change);
    args.insert(args.end(), c.more.begin(), c.more.end());
    auto dryRun = args;
    dryRun.push_back("--dry-run");
    auto list = args;
    list[0] = "transitions";
    auto openms = list;
    openms.insert(openms.end(), {"--format", "openms"});
    for (const auto& variant : {dryRun, list, openms}) {
      SCOPED_TRACE(variant[0] + " " + variant.back());
      const Result r = run(orvalisMrm, variant);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.err, "orvalis-mrm: " + c.message + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(std::filesystem::exists(methods + "Dry.dam"));
      EXPECT_FALSE(std::filesystem::exists(home.file("OrvalisMRM Settings.txt")));
    }
    // The run itself says the same.
    const Result real = run(orvalisMrm, args);
    EXPECT_EQ(real.status, c.status);
    EXPECT_EQ(real.err, "orvalis-mrm: " + c.message + "\n");
    std::filesystem::remove(home.file("OrvalisMRM Settings.txt"));
  }
}

// A name the folder cannot take for one of the methods is refused at the launch: before, the run
// wrote the methods up to it, then failed, its settings saved.
TEST_F(EndToEnd, ANameTooLongForTheFolderWritesNothing) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  std::string e126;
  for (int i = 0; i < 126; ++i) e126 += "\xC3\xA9";
  struct TooLong {
    const char* what;
    std::string name;
    std::string says;
  };
  const TooLong cases[] = {
      {"the second method's name", std::string(250, 'B'),
       "The new method name (250 bytes) is too long: with \" 2.dam\" its method file name would have 256 bytes, and " +
           methods + " takes names of at most 255 bytes. The new method name may have at most 249 bytes."},
      {"126 characters of two bytes", e126,
       "The new method name (252 bytes) is too long: with \" 2.dam\" its method file name would have 258 bytes, and " +
           methods + " takes names of at most 255 bytes. The new method name may have at most 249 bytes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto args = replaced(mrmArgs(c.name), {"--max", "2"});
    auto dryRun = args;
    dryRun.push_back("--dry-run");
    auto list = args;
    list[0] = "transitions";
    for (const auto& variant : {dryRun, list, args}) {
      SCOPED_TRACE(variant[0] + " " + variant.back());
      const Result r = run(orvalisMrm, variant);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "orvalis-mrm: " + c.says + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(methods), {}), 1);  // the starter alone
      EXPECT_FALSE(std::filesystem::exists(home.file("OrvalisMRM Settings.txt")));
    }
  }
}

// A starter of the other mode: the message names the starter, what it is and what to give.
TEST_F(EndToEnd, AStarterOfTheOtherModeIsNamed) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  newStarter("ida.dam", {"--scan", "ida"});
  newStarter("q1.dam", {"--scan", "q1"});
  const std::vector<std::string> ida = {"generate", "--ida", "--internal", "--parent", "300", "--name", "X", "--starter"};
  const auto mrm = replaced(mrmArgs("X"), {"--starter"});
  struct OtherMode {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string notIda = "orvalis-mrm: Selected method is not an IDA experiment.\norvalis-mrm: ";
  const std::string notMrm =
      "orvalis-mrm: :GetAndProcess   The first experiment in the starter method must be an MRM experiment.\norvalis-mrm: ";
  const std::string toIda = ": give an IDA starter (velmora method new FILE --scan ida) with --starter";
  const std::string toMrm = ": give an MRM starter (velmora method new FILE --scan mrm) with --starter";
  const OtherMode cases[] = {
      {ida, notIda + methods + "mrm.dam: its first experiment's scan type is MRM, with no IDA criteria" + toIda +
                ", or --mrm to build MRM methods from this one\n"},
      {ida, notIda + methods + "q1.dam: its first experiment's scan type is Q1 scan, with no IDA criteria" + toIda + "\n"},
      {mrm, notMrm + methods + "ida.dam: its first experiment's scan type is Enhanced MS (an IDA period)" + toMrm +
                ", or --ida to build an IDA method from this one\n"},
      {mrm, notMrm + methods + "q1.dam: its first experiment's scan type is Q1 scan, with no IDA criteria" + toMrm + "\n"},
  };
  const std::string starters[] = {"mrm.dam", "q1.dam", "ida.dam", "q1.dam"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(starters[i]);
    auto args = cases[i].args;
    if (args.back() == "--starter") args.push_back(methods + starters[i]);
    else args.insert(args.end(), {"--starter", methods + starters[i]});
    const Result r = run(orvalisMrm, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, cases[i].says);
  }
}

// "(N inclusion entries)" counts what the saved method holds: entries the host refuses (negative
// masses) are not in it.
TEST_F(EndToEnd, IdaRunCountsTheEntriesTheMethodHolds) {
  newStarter("ida.dam", {"--scan", "ida"});
  // The stream is a temporary that is closed at the end of this statement, so the table is
  // complete on disk before a program reads it.
  std::ofstream(home.file("OrvalisMRM Transformations.txt"), std::ios::binary)
      << "      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n"
      << "1\t1\t-1\tC30\t-400.000\tToo large a loss\r\n"
      << "2\t1\t1\tO\t15.995\tOxidation\r\n";
  const std::vector<std::string> args = {"generate", "--ida", "--internal", "--parent", "300",
                                         "--starter", methods + "ida.dam", "--name", "Ida"};
  auto dryRun = args;
  dryRun.push_back("--dry-run");
  // Five masses are planned: 300, then -100 twice (300 - 400) and 315.995 twice. The two negative
  // ones are refused, which leaves 3, and the dry run has to foretell that number.
  const Result planned = run(orvalisMrm, dryRun);
  ASSERT_EQ(planned.status, 0) << planned.err;
  EXPECT_NE(planned.out.find("would write " + methods + "Ida.dam (3 inclusion entries)"), std::string::npos) << planned.out;
  const Result r = run(orvalisMrm, args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + methods + "Ida.dam (3 inclusion entries)\n");
  // The list in the file is counted as well, so the number printed is checked against what was
  // stored.
  EXPECT_EQ(msMethod(show(methods + "Ida.dam")).at("periods").at(0).at("ida").at("inclusionList").size(), 3u);
}

// A settings file written in an English locale keeps its values in a German one, and a German
// user's "445.123" is refused instead of read as 445123.
TEST_F(EndToEnd, SettingsAndTypedNumbersAcrossLocales) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  auto args = replaced(replaced(mrmArgs("Run"), {"--parent", "445.123"}), {"--fragment", "263.125:25"});
  ASSERT_EQ(run(orvalisMrm, args).status, 0);
  const Result german = run(orvalisMrm, {"transitions"}, false, "de_DE.UTF-8");
  ASSERT_EQ(german.status, 0) << german.err;
  EXPECT_NE(german.out.find("\nRun.dam\t445.123\t263.125\t25\tparent\t"), std::string::npos) << german.out;

  // Also beside a formula, whose m/z the parent is then compared with: the same reading.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--parent-formula", "C14H11Cl2NO2"}}) {
    for (const char* typed : {"445.123", "1.234,5"}) {
      SCOPED_TRACE(std::string(typed) + (extra.empty() ? "" : " with a formula"));
      std::vector<std::string> typedArgs = {"transitions", "--parent", typed};
      typedArgs.insert(typedArgs.end(), extra.begin(), extra.end());
      const Result r = run(orvalisMrm, typedArgs, false, "de_DE.UTF-8");
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "orvalis-mrm: --parent: a parent m/z is a number (decimal separator \",\", no thousands "
                       "separators), not " + std::string(typed) + "\norvalis-mrm: run with --help for the usage\n");
    }
  }
  const Result small = run(orvalisMrm, {"transitions", "--parent", "0,5", "--fragment", "0,25:25"}, false, "de_DE.UTF-8");
  EXPECT_EQ(small.status, 0) << small.err;
  EXPECT_NE(small.out.find("\nRun.dam\t0.5\t0.25\t25\tparent\t"), std::string::npos) << small.out;
}

// Splits a printed list into rows of fields. Each line has to end with a line feed, since the next
// row starts one past it.
std::vector<std::vector<std::string>> tsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = text.find('\n') + 1;  // past the header
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::vector<std::string> fields;
    std::size_t f = start;
    // A tab found beyond the line end, or none at all, stops the loop, and the rest of the line
    // becomes the last field. Empty fields are kept: a parent row has nothing between two tabs for
    // its transformation, so the columns after it keep their index.
    for (std::size_t tab; (tab = text.find('\t', f)) < end; f = tab + 1) fields.push_back(text.substr(f, tab - f));
    fields.push_back(text.substr(f, end - f));
    rows.push_back(fields);
    start = end + 1;
  }
  return rows;
}

// The list and the map are made from the same settings, and the marks come in the order of the
// rows, so row i can be compared with mark i.
TEST_F(EndToEnd, SvgMapHoldsEveryTransitionOfTheListWhereItsMassesAre) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  ASSERT_EQ(run(orvalisMrm, mrmArgs("Run")).status, 0);
  const Result tsv = run(orvalisMrm, {"transitions"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  const auto rows = tsvRows(tsv.out);
  ASSERT_EQ(rows.size(), 10u);

  // --output FILE.svg chooses the format by its extension and writes what --format svg prints.
  const Result printed = run(orvalisMrm, {"transitions", "--format", "svg"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  // The extension in capitals shows that its case does not matter.
  ASSERT_EQ(run(orvalisMrm, {"transitions", "--output", home.file("map.SVG")}).status, 0);
  EXPECT_EQ(test::TempFolder::read(home.file("map.SVG")).value_or(""), printed.out);

  const test::SvgDocument svg(printed.out);
  ASSERT_TRUE(svg.ok()) << printed.out.substr(0, 400);
  EXPECT_EQ(svg.texts("title").at(0).content, "Run \xE2\x80\x94 10 transitions");
  const auto marks = svg.uses("marks");
  // The loop below reads `rows` and `marks` with one index, so their sizes must agree first.
  ASSERT_EQ(marks.size(), rows.size());
  const auto axes = svg.axes();
  std::map<std::string, std::string> fillOf;  // transformation -> colour
  std::map<std::string, std::set<std::string>> shapesOf;  // source -> shapes
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // The axes turn a position in the drawing back into a mass. Positions are written with limited
    // precision, hence the tolerance of 0.05.
    EXPECT_NEAR(axes.q1(marks[i].x), std::stod(rows[i][1]), 0.05);
    EXPECT_NEAR(axes.q3(marks[i].y), std::stod(rows[i][2]), 0.05);
    // `emplace` does not overwrite an entry, so the map keeps the first colour seen for a
    // transformation and later marks are compared with it. Parent rows share the empty name.
    auto [it, added] = fillOf.emplace(rows[i][5], marks[i].fill);
    EXPECT_EQ(it->second, marks[i].fill) << "one colour per transformation";
    shapesOf[rows[i][4]].insert(marks[i].href);
  }
  EXPECT_EQ(fillOf.size(), 3u);  // the parent, oxidation, glucuronidation
  std::set<std::string> fills;
  for (const auto& [name, fill] : fillOf) fills.insert(fill);
  // Three names could still share a colour; collecting the colours in a set proves that they are
  // three different ones.
  EXPECT_EQ(fills.size(), 3u);
  ASSERT_EQ(shapesOf.size(), 3u);
  std::set<std::string> shapes;
  for (const auto& [source, used] : shapesOf) {
    EXPECT_EQ(used.size(), 1u) << source;
    // Each set was filled at least once when its source was entered, so taking its first element
    // is valid.
    shapes.insert(*used.begin());
  }
  EXPECT_EQ(shapes.size(), 3u) << "one marker per kind";
  std::vector<std::string> bands;
  for (const auto& t : svg.texts("bands")) bands.push_back(t.content);
  // The bands show the split into 4 + 4 + 2 transitions with the methods' names.
  EXPECT_EQ(bands, (std::vector<std::string>{"Run (4)", "Run 2 (4)", "Run 3 (2)"}));

  // The method written last, drawn by velmora from the file: its mass ranges where the list has them.
  const Result shown = run(velmora, {"method", "show", methods + "Run 3.dam", "--plot", home.file("run3.svg")});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const test::SvgDocument file(test::TempFolder::read(home.file("run3.svg")).value_or(""));
  ASSERT_TRUE(file.ok());
  const auto ranges = file.uses("marks");
  ASSERT_EQ(ranges.size(), 2u);
  const auto fileAxes = file.axes();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // Run 3 holds the last two transitions. The first two methods take rows 0 to 7, so its ranges
    // correspond to rows 8 and 9.
    EXPECT_NEAR(fileAxes.q1(ranges[i].x), std::stod(rows[8 + i][1]), 0.05);
    EXPECT_NEAR(fileAxes.q3(ranges[i].y), std::stod(rows[8 + i][2]), 0.05);
  }
  EXPECT_EQ(file.texts("title").at(0).content, "Run 3 \xE2\x80\x94 2 MRM transitions");
}

}  // namespace

namespace {

// UTF-16LE bytes of a text.
std::string utf16le(std::u16string_view text) {
  std::string out;
  for (char16_t u : text) {
    // The low byte goes first, so U+03B2 becomes B2 03. No byte-order mark is added; the caller
    // puts FF FE in front once and may then append further pieces.
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

}  // namespace

// Text that Windows-1252 lacks, through every file and command a user stores it with.
TEST_F(EndToEnd, TextOutsideWindows1252ComesBackAsItWasStored) {
  const std::string name = "\u041C\u0435\u0442\u0430\u0431\u043E\u043B\u0438\u0442\u044B";  // Metabolites
  const std::string folder = methods + "\u039C\u03AD\u03B8\u03BF\u03B4\u03BF\u03B9/";       // a Greek folder
  const std::string ivan = home.path() + "/\u0418\u0432\u0430\u043D/";
  const std::string key = "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvalis\\Settings";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(ivan);
  newStarter("\u039C\u03AD\u03B8\u03BF\u03B4\u03BF\u03B9/start.dam", {"--scan", "mrm"});
  writeTransformations();
  // The sibling tool's table, saved as UTF-8 with its byte-order mark: oxidation used.
  const std::string sibling = ivan + "Transformations \u03B2.txt";
  // The leading bytes are the UTF-8 byte-order mark. The table has one used row, so a run that
  // reads it can be told by its count from one that uses the table in the data folder.
  home.write("\u0418\u0432\u0430\u043D/Transformations \u03B2.txt",
             "\xEF\xBB\xBF\tUse\tGain/Loss\tFormula\tOffset\tName\r\n1\t1\t1\tO\t15.995\t\u03B2-Oxidation\r\n");
  const std::u16string sibling16 = u"Transformations \u03B2.txt";
  // The key is widened character by character, which is right only because it is plain ASCII. The
  // path imported below has forward slashes, so no backslash in it needs doubling as the .reg
  // format demands.
  const std::string reg16 = "\xFF\xFE" + utf16le(u"Windows Registry Editor Version 5.00\r\n\r\n[" +
                                                 std::u16string(key.begin(), key.end()) + u"]\r\n\"Imported\"=\"");
  const std::u16string ivan16 = std::u16string(home.path().begin(), home.path().end()) + u"/\u0418\u0432\u0430\u043D/";
  home.write("in.reg", reg16 + utf16le(ivan16 + sibling16 + u"\"\r\n"));

  // The steps depend on their order: each one that reads expects what an earlier one stored, in
  // the settings, the table or the registry.
  struct Step {
    const char* what;
    bool velmoraRun;  // velmora, else orvalis-mrm
    std::vector<std::string> args;
    // An empty text is found in any output, so for steps that only store something the exit status
    // alone is checked.
    std::string shown;  // a text the output holds
  };
  const std::vector<Step> steps = {
      {"a run saves a Cyrillic name and a starter under a Greek folder", false,
       replaced(replaced(mrmArgs(name), {"--starter", folder + "start.dam"}), {"--max", "100"}),
       "wrote " + folder + name + ".dam"},
      {"the next run reads both back from the settings file", false, {"generate", "--dry-run"},
       "would write " + folder + name + ".dam"},
      {"a beta in a transformation's name is saved", false, {"transformations", "add", "1", "H2O", "\u03B2-Hydration"}, ""},
      {"and listed back", false, {"transformations", "list"}, "\u03B2-Hydration"},
      {"registry set", true, {"registry", "set", key, "Transformation Options", sibling}, ""},
      {"registry get", true, {"registry", "get", key, "Transformation Options"}, sibling + "\n"},
      {"the plug-in reads the same path and the sibling's UTF-8 table", false,
       {"generate", "--orvalis", "--name", "Sib", "--dry-run"}, "(6 transitions)"},
      {"registry import of a UTF-16 file", true, {"registry", "import", home.file("in.reg")}, ""},
      {"reads back", true, {"registry", "get", key, "Imported"}, sibling + "\n"},
      {"registry export", true, {"registry", "export", key}, "\"Imported\"=\"" + sibling + "\""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const Result r = run(s.velmoraRun ? velmora : orvalisMrm, s.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(s.shown), std::string::npos) << r.out;
  }
  // The file is looked up by its UTF-8 name, so a name that was only printed correctly but written
  // to disk in another encoding would fail here.
  EXPECT_TRUE(std::filesystem::exists(folder + name + ".dam"));
}
