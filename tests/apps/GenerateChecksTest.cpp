// What orvalis-mrm refuses before it writes: bad input, a starter it would replace or of the
// other mode, a name the folder cannot take; the dry run and the export refuse alike.

#include "apps/EndToEndFixture.h"

namespace e2e {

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

// The starter is never replaced, by its own name nor by a numbered name of the run, whichever
// way its path is spelt; nothing is written, not even the settings.
TEST_F(EndToEnd, RunThatWouldReplaceTheStarterWritesNothing) {
  newStarter("Example MRM.dam", {"--scan", "mrm", "--periods", "3"});
  newStarter("Run 2.dam", {"--scan", "mrm"});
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

}  // namespace e2e
