// orvalis-mrm fragments and --spectrum: fragments read from measured spectra (tests/spectra/data).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class SpectrumCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora = test::buildDir() + "/bin/velmora";
    if (!std::filesystem::exists(velmora)) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    starter = home.file("mrm.dam");
    ASSERT_EQ(0, run(velmora, {"method", "new", starter, "--scan", "mrm"}).status);
    ASSERT_EQ(0, run(program, {"transformations", "add", "--use", "1", "O", "Oxidation"}).status);
  }

  test::ShellResult run(const std::string& what, const std::vector<std::string>& args, const std::string& locale = "C") {
    std::string cmd = "VELMORA_HOME=" + test::shellQuoted(home.path()) + " LC_ALL=" + locale + " " + test::shellQuoted(what);
    for (const auto& a : args) cmd += " " + test::shellQuoted(a);
    return test::runShell(cmd, home.path());
  }
  test::ShellResult orvalisMrm(std::vector<std::string> args, const std::string& locale = "C") {
    return run(program, args, locale);
  }
  /// transitions with the run's fields given, and `more`.
  test::ShellResult transitions(const std::vector<std::string>& more, const std::string& locale = "C") {
    std::vector<std::string> args{"transitions", "--mrm", "--internal", "--starter", starter, "--name", "S", "--dwell", "20", "--max", "100"};
    args.insert(args.end(), more.begin(), more.end());
    return orvalisMrm(args, locale);
  }

  static std::string data(const std::string& name) { return test::sourceDir() + "/tests/spectra/data/" + name; }

  test::TempFolder home;
  std::string program = test::buildDir() + "/bin/orvalis-mrm";
  std::string velmora, starter;
};

// MSBNK-Eawag-EA018303, -EA018304, -EA018306: sulfadimethoxine at 30, 45 and 75 % (nominal).
TEST_F(SpectrumCommand, PrintsTheFragmentsOfASeriesAsFragmentOptions) {
  const auto r = orvalisMrm({"fragments", "--spectrum", data("MSBNK-Eawag-EA018303.txt"),
                             data("MSBNK-Eawag-EA018304.txt"), data("MSBNK-Eawag-EA018306.txt")});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("156.0768:45\n108.0444:75\n92.0495:75\n156.0113:45\n65.0385:75\n", r.out);
  EXPECT_THAT(r.err, HasSubstr("orvalis-mrm: fragment 2: m/z 108.0444, 100 % of its spectrum's base peak, CE 75 % (nominal): " +
                               data("MSBNK-Eawag-EA018306.txt") + ", spectrum MSBNK-Eawag-EA018306\n"));
  EXPECT_THAT(r.err, HasSubstr("the energies are the spectra's own scale, \"% (nominal)\", not volts"));

  // The mzML msconvert made of EA018303 states no energy: MZ alone, through the loaded module.
  const auto mzml = orvalisMrm({"fragments", "--spectrum", data("EA018303.mzML"), "--top", "2"});
  EXPECT_EQ(0, mzml.status) << mzml.err;
  EXPECT_EQ("156.0768\n156.0114\n", mzml.out);
  EXPECT_THAT(mzml.err, HasSubstr("written as MZ alone"));
  // An energy in eV needs no word about its scale.
  const auto ev = orvalisMrm({"fragments", "--spectrum", data("MSBNK-Athens_Univ-AU100902.txt"), "--top", "1"});
  EXPECT_EQ("156.0107:20\n", ev.out);
  EXPECT_THAT(ev.err, Not(HasSubstr("not volts")));
}

TEST_F(SpectrumCommand, TheRunTakesTheSpectraAsItTakesThePrintedFragments) {
  for (const std::string locale : {"C", "de_DE.UTF-8"}) {
    const auto printed = orvalisMrm({"fragments", "--spectrum", data("MSBNK-Eawag-EA018303.txt")}, locale);
    ASSERT_EQ(0, printed.status) << printed.err;
    std::vector<std::string> given{"--parent", locale == "C" ? "311.0809" : "311,0809"};
    for (std::size_t at = 0, end; (end = printed.out.find('\n', at)) != std::string::npos; at = end + 1)
      given.insert(given.end(), {"--fragment", printed.out.substr(at, end - at)});
    const auto byHand = transitions(given, locale);
    const auto fromSpectra = transitions({"--spectrum", data("MSBNK-Eawag-EA018303.txt")}, locale);
    ASSERT_EQ(0, byHand.status) << byHand.err;
    ASSERT_EQ(0, fromSpectra.status) << fromSpectra.err;
    EXPECT_EQ(byHand.out, fromSpectra.out) << locale;
    // The parent is the spectra's precursor; five fragments, each as itself and shifted.
    EXPECT_THAT(fromSpectra.err, HasSubstr(std::string("the parent m/z is the spectra's precursor, ") +
                                           (locale == "C" ? "311.0809" : "311,0809")));
    EXPECT_THAT(fromSpectra.out, HasSubstr(locale == "C" ? "311.0809\t156.0768\t30\tparent" : "fragment 1"));
  }
  const auto dry = orvalisMrm({"generate", "--dry-run", "--mrm", "--internal", "--starter", starter, "--name", "S",
                               "--dwell", "20", "--max", "100", "--spectrum", data("EA018303-nce.mzML"), "--top", "2"});
  EXPECT_EQ(0, dry.status) << dry.err;
  EXPECT_THAT(dry.out, HasSubstr("would write " + home.file("S.dam") + " (6 transitions)"));
  EXPECT_FALSE(std::filesystem::exists(home.file("S.dam")));
}

TEST_F(SpectrumCommand, RefusesWhatGivesNoFragmentsOfThisParentAndWritesNothing) {
  test::TempFolder scratch;
  const std::string record = data("MSBNK-Eawag-EA018303.txt");
  // Only the precursor and ions under 5 % of it.
  const std::string weak = scratch.write("weak.mgf", "BEGIN IONS\nPEPMASS=311.0809\nCHARGE=1+\n92.05 30\n311.08 1000\nEND IONS\n");
  const std::string negative = scratch.write("neg.mgf", "BEGIN IONS\nTITLE=n1\nPEPMASS=311.0809\nCHARGE=1-\n156.01 100\nEND IONS\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  for (const Case& c : {
           Case{{"--spectrum", record, "--fragment", "100:20"}, 2, "--spectrum: takes the fragments from the spectra in place of --fragment"},
           Case{{"--spectrum", record, "--top", "6"}, 2, "--top: a whole number of fragments from 1 to 5, not 6"},
           Case{{"--top", "2"}, 2, "--top requires --spectrum"},
           Case{{"--spectrum", record, "--parent", "300"}, 2, "the spectra are of precursor m/z 311.0809, not of the parent m/z 300"},
           Case{{"--spectrum", record, negative}, 1, negative + ": spectrum n1 is of negative polarity, not positive"},
           Case{{"--spectrum", weak}, 1, weak + ": no peak above m/z 50, at least 2 below the precursor m/z 311.0809"},
           Case{{"--spectrum", scratch.file("none.msp")}, 1, "none.msp"},
           Case{{"--spectrum", scratch.path()}, 1, scratch.path()},
           Case{{"--spectrum", "-"}, 2, "- stands for standard input"},
       }) {
    std::vector<std::string> args{"generate", "--mrm", "--internal", "--starter", starter, "--name", "S", "--dwell", "20", "--max", "100"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = orvalisMrm(args);
    EXPECT_EQ(c.status, r.status) << c.message << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ("", r.out) << c.message;
    EXPECT_FALSE(std::filesystem::exists(home.file("S.dam"))) << c.message;
  }
  const auto none = orvalisMrm({"fragments", "--spectrum", weak});
  EXPECT_EQ(1, none.status);
  EXPECT_EQ("", none.out);
}

// A copy of the program with its platform library and no mzML module beside it: the text formats
// are read without it, and the program itself never loads ProteoWizard at its start.
TEST(SpectrumModule, OnlyMzmlAndMzxmlNeedTheModule) {
  namespace fs = std::filesystem;
  test::TempFolder home, tree;
  fs::create_directories(tree.file("bin"));
  fs::create_directories(tree.file("lib"));
  const std::string program = tree.file("bin/orvalis-mrm");
  fs::copy_file(test::buildDir() + "/bin/orvalis-mrm", program);
  fs::create_symlink(test::buildDir() + "/lib/liborv_platform.so", tree.file("lib/liborv_platform.so"));
  const std::string data = test::sourceDir() + "/tests/spectra/data/";
  const auto run = [&](const std::string& file) {
    return test::runShell("VELMORA_HOME=" + test::shellQuoted(home.path()) + " LC_ALL=C " + test::shellQuoted(program) +
                              " fragments --top 1 --spectrum " + test::shellQuoted(data + file),
                          home.path());
  };
  EXPECT_EQ("156.0768:30\n", run("MSBNK-Eawag-EA018303.txt").out);
  const auto mzml = run("EA018303.mzML");
  EXPECT_EQ(1, mzml.status);
  EXPECT_EQ("", mzml.out);
  EXPECT_EQ("orvalis-mrm: reading mzML and mzXML (--spectrum) needs the module liborv_mzdata.so, which is not installed "
            "(looked for " + tree.file("lib/orvalis-mrm/liborv_mzdata.so") + " and " + tree.file("lib/liborv_mzdata.so") + ")\n",
            mzml.err);
  const auto needed = test::runShell("readelf -d " + test::shellQuoted(program) + " | grep NEEDED", home.path());
  ASSERT_EQ(0, needed.status) << needed.err;
  EXPECT_THAT(needed.out, Not(HasSubstr("pwiz")));
  EXPECT_THAT(needed.out, Not(HasSubstr("boost")));
}

}  // namespace
