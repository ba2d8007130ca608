#include "generation/LaunchCheck.h"

#include <gtest/gtest.h>

#include <fstream>

#include "GenerationFixture.h"
#include "common/MDialogUtils.h"
#include "platform/Error.h"
#include "support/SpecialFiles.h"

namespace {

using orvalis::CheckAndPrepareRun;
using orvalis::CheckMaxMRM;
using orvalis::CheckMethodNamesFit;
using orvalis::CheckNewMethodName;
using orvalis::LaunchInput;
using platform::NumberLocale;

std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.description();
  }
  return "(no failure)";
}

const std::string kMaxMessage = "Please specify valid number of the MRM transitions per method.";
const std::string kMaxRange = kMaxMessage + "  min = 1, max = 300.";

TEST(CheckMaxMRMTest, AcceptsOneToThreeHundredRounded) {
  struct Case {
    const char* text;
    NumberLocale locale;
    int32_t value;  // 0: refused with `message`
    std::string message;
  };
  const auto en = NumberLocale::english();
  const auto de = NumberLocale::german();
  const std::vector<Case> cases = {
      {"1", en, 1, ""},        {"300", en, 300, ""},   {"300.5", en, 300, ""},  {"2.5", en, 2, ""},
      {"3.5", en, 4, ""},      {" 42 ", en, 42, ""},   {"2,5", de, 2, ""},      {"", en, 0, kMaxMessage},
      {"abc", en, 0, kMaxMessage}, {"12x", en, 0, kMaxMessage}, {"0", en, 0, kMaxRange}, {"301", en, 0, kMaxRange},
      {"0.4", en, 0, kMaxRange},   {"-5", en, 0, kMaxRange},    {"1e20", en, 0, kMaxRange},
      // No thousands separators in a typed maximum: neither "1.000" in German nor "1,000" in English.
      {"1.000", de, 0, kMaxMessage}, {"1,000", en, 0, kMaxMessage}, {"2.5", de, 0, kMaxMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.value) {
      EXPECT_EQ(CheckMaxMRM(c.text, c.locale), c.value);
    } else {
      EXPECT_EQ(failureOf([&] { CheckMaxMRM(c.text, c.locale); }), c.message);
    }
  }
}

TEST(CheckNewMethodNameTest, RefusesNamesThatLeaveTheFolder) {
  const std::string separator = "The new method name must not contain a path separator or be '.' or '..'.";
  for (const std::string bad : {"a/b", "/abs", "..\\up", "x\\", ".", ".."}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(failureOf([&] { CheckNewMethodName(bad); }), separator);
  }
  // Control characters: a TAB or line end would also write further lines into the settings file.
  const std::string control = "The new method name must not contain a control character (such as TAB, line feed or NUL).";
  for (const std::string& bad : {std::string("a\0b", 3), std::string("Y\r\nParent Mass:\t999"), std::string("Z\r\n"),
                                std::string("Tab\tName"), std::string("\x01"), std::string("a\x1F"), std::string("del\x7F")}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(failureOf([&] { CheckNewMethodName(bad); }), control);
  }
  for (const std::string good : {"New", "   ", "...", ".hidden", "a.b", "Méthode 2", "Метаболиты", "~ !#$%&'()+,;=@[]^_`{}"}) {
    SCOPED_TRACE(good);
    EXPECT_NO_THROW(CheckNewMethodName(good));
  }
}

// The paths as a run of `count` methods names them: NAME.dam, NAME 2.dam, ...
std::vector<std::string> runPaths(const std::string& folder, const std::string& name, int count) {
  std::vector<std::string> paths{folder + name + ".dam"};
  for (int n = 2; n <= count; ++n) paths.push_back(folder + name + " " + std::to_string(n) + ".dam");
  return paths;
}

TEST(CheckMethodNamesFitTest, RefusesNamesAndPathsTheSystemCannotTake) {
  const std::string here = std::filesystem::temp_directory_path().string() + "/";
  // A folder that need not exist (its name limit then taken as 255) whose path has `bytes` bytes.
  const auto deep = [](std::size_t bytes) {
    std::string folder = "/";
    while (folder.size() + 101 <= bytes) folder += std::string(100, 'd') + "/";
    return folder + std::string(bytes - folder.size() - 1, 'e') + "/";
  };
  struct NameCase {
    const char* what;
    std::string folder, name;
    int methods;
    std::string says;  // empty: the run may go on
  };
  const std::string b250(250, 'B');
  std::string e126;
  for (int i = 0; i < 126; ++i) e126 += "\xC3\xA9";  // é, two bytes each
  const std::vector<NameCase> cases = {
      {"fits", here, "Run", 12, ""},
      {"the first fits, the second not", here, b250, 3,
       "The new method name (250 bytes) is too long: with \" 2.dam\" its method file name would have 256 bytes, and " +
           here + " takes names of at most 255 bytes. The new method name may have at most 249 bytes."},
      {"fits with its last number", here, std::string(249, 'B'), 9, ""},
      {"the tenth method takes a digit more", here, std::string(249, 'B'), 10,
       "The new method name (249 bytes) is too long: with \" 10.dam\" its method file name would have 256 bytes, and " +
           here + " takes names of at most 255 bytes. The new method name may have at most 248 bytes."},
      {"126 characters of two bytes", here, e126, 1,
       "The new method name (252 bytes) is too long: with \".dam\" its method file name would have 256 bytes, and " +
           here + " takes names of at most 255 bytes. The new method name may have at most 251 bytes."},
      // The temporary, ".NAME.dam.~XXXXXX", is 13 bytes longer than the name.
      {"a path near the limit", deep(4000), std::string(100, 'P'), 1,
       "The new method name (100 bytes) is too long: with \".dam\" the path of its method file (or of the temporary a "
       "save writes first) would have 4113 bytes, more than the 4095 the system takes. The new method name may have at "
       "most 82 bytes."},
      {"a folder beyond the limit", deep(4100), "Run", 1,
       "The new method name (3 bytes) is too long: with \".dam\" the path of its method file (or of the temporary a "
       "save writes first) would have 4116 bytes, more than the 4095 the system takes. Choose a starter in a folder "
       "with a shorter path."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string got = failureOf([&] { CheckMethodNamesFit(c.name, runPaths(c.folder, c.name, c.methods)); });
    if (c.says.empty())
      EXPECT_EQ(got, "(no failure)");
    else
      EXPECT_EQ(got, c.says);
  }
}

class LaunchTest : public gentest::GenerationFixture {
 protected:
  void SetUp() override {
    GenerationFixture::SetUp();
    std::filesystem::create_directories(methodFolder());
    std::ofstream(prefs->StarterMethod()) << "starter";
    input.parentMass = "300.5";
    input.starterMethod = prefs->StarterMethod();
    input.newMethod = "Run";
    input.fragmentMass = {"100", "", "120.5", "", ""};
    input.fragmentCE = {"20", "77", "30", "", ""};
    input.maxMRM = "50";
    input.dwellTime = "15";
  }
  std::string check(const LaunchInput& in, const NumberLocale& locale = NumberLocale::english()) {
    return failureOf([&] { CheckAndPrepareRun(in, prefs, locale); });
  }
  /// A starter method file whose path holds a line feed.
  std::string controlStarter() {
    const std::string path = methodFolder() + "line\nfeed.dam";
    std::ofstream(path) << "starter";
    return path;
  }
  LaunchInput input;
};

TEST_F(LaunchTest, EveryCheckInOrder) {
  struct Case {
    const char* name;
    std::function<void(LaunchInput&)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"parent empty", [](auto& in) { in.parentMass = ""; }, "Please specify parent mass value."},
      {"parent zero", [](auto& in) { in.parentMass = "0"; }, "Please specify parent mass value."},
      {"parent negative", [](auto& in) { in.parentMass = "-300"; }, "Please specify parent mass value."},
      {"parent digits then text", [](auto& in) { in.parentMass = "300abc"; }, "Please specify parent mass value."},
      {"parent before starter", [](auto& in) { in.parentMass = ""; in.starterMethod = ""; }, "Please specify parent mass value."},
      {"starter missing", [](auto& in) { in.starterMethod += ".gone"; }, "Please specify valid starter method."},
      {"name empty", [](auto& in) { in.newMethod = ""; }, "Please specify new method name."},
      {"name with separator", [](auto& in) { in.newMethod = "../x"; }, "The new method name must not contain a path separator or be '.' or '..'."},
      {"fragment mass not a number", [](auto& in) { in.fragmentMass[1] = "abc"; }, "Fragment 2 mass is not a number."},
      {"fragment CE missing", [](auto& in) { in.fragmentCE[2] = ""; }, "Please specify CE for Fragment 3"},
      {"fragment CE not a number", [](auto& in) { in.fragmentMass[4] = "90"; in.fragmentCE[4] = "x"; }, "Fragment 5 CE is not a number."},
      {"max empty", [](auto& in) { in.maxMRM = ""; }, kMaxMessage},
      {"max out of range", [](auto& in) { in.maxMRM = "301"; }, kMaxRange},
      {"dwell not a number", [](auto& in) { in.dwellTime = "fast"; }, "Please specify minimum MRM dwell time."},
      {"dwell before the first-fragment check", [](auto& in) { in.dwellTime = ""; in.fragmentMass[0] = ""; }, "Please specify minimum MRM dwell time."},
      {"first fragment empty", [](auto& in) { in.fragmentMass[0] = ""; }, "Fragment mass must be entered to create MRM methods."},
      {"first fragment zero", [](auto& in) { in.fragmentMass[0] = "0"; }, "Fragment mass must be entered to create MRM methods."},
      {"no include box", [](auto& in) { in.includeFragments = in.includeNL = false; }, "Please specify the fragments to be included."},
      {"IDA on an MRM starter", [](auto& in) { in.mrmMode = false; }, "Selected method is not an IDA experiment."},
      {"name with a line end", [](auto& in) { in.newMethod = "Y\r\nParent Mass:\t999"; },
       "The new method name must not contain a control character (such as TAB, line feed or NUL)."},
      {"name with a TAB", [](auto& in) { in.newMethod = "Tab\tName"; },
       "The new method name must not contain a control character (such as TAB, line feed or NUL)."},
      {"starter path with a line end, though the file exists", [this](auto& in) { in.starterMethod = controlStarter(); },
       "Please specify valid starter method."},
      {"name of the starter", [](auto& in) { in.newMethod = "starter"; }, orvalis::kReplacesStarterMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchInput in = input;
    c.change(in);
    EXPECT_EQ(check(in), c.message);
  }
  EXPECT_FALSE(MDialogUtils::FileExists(prefs->SettingsPath()));
}

TEST_F(LaunchTest, ValuesStoredUpToTheFailingCheck) {
  prefs->BUseOrvalisSettings(false);
  LaunchInput in = input;
  in.useOrvalis = true;
  in.parentMass = "0";
  check(in);
  EXPECT_TRUE(prefs->BUseOrvalisSettings());  // written before any check
  EXPECT_EQ(prefs->ParentMass(), 300);
  EXPECT_EQ(prefs->NewMethod(), "New");

  in = input;
  in.fragmentCE[2] = "";
  check(in);
  EXPECT_EQ(prefs->ParentMass(), 300.5);
  EXPECT_EQ(prefs->NewMethod(), "Run");
  EXPECT_EQ(prefs->FragmentMass(0), 100);
  EXPECT_EQ(prefs->FragmentMass(1), 0);
  EXPECT_EQ(prefs->FragmentCE(1), 0);  // a CE without a mass is dropped
  EXPECT_EQ(prefs->FragmentMass(2), 120.5);
  EXPECT_EQ(prefs->MaxMRM(), 300);  // not reached
}

TEST_F(LaunchTest, PassingChecksSaveAndReturnTheRun) {
  LaunchInput in = input;
  in.includeNL = false;
  in.dwellTime = "0";  // zero is a dwell time
  auto run = CheckAndPrepareRun(in, prefs, NumberLocale::english());
  ASSERT_TRUE(run);
  EXPECT_EQ(prefs->MaxMRM(), 50);
  EXPECT_EQ(prefs->DwellTime(), 0);
  EXPECT_FALSE(prefs->IncludeCommonNL());
  ASSERT_TRUE(MDialogUtils::FileExists(prefs->SettingsPath()));
  orvalis::MProcPrefs reread(base, NumberLocale::english());
  EXPECT_EQ(reread.ParentMass(), 300.5);
  EXPECT_EQ(reread.NewMethod(), "Run");
  EXPECT_FALSE(reread.IncludeCommonNL());

  run->GetAndProcess();
  EXPECT_EQ(run->WrittenMethods(), std::vector<std::string>{methodFolder() + "Run.dam"});
}

TEST_F(LaunchTest, TrialLeavesTheSettingsFileAlone) {
  auto run = CheckAndPrepareRun(input, prefs, NumberLocale::english(), false);
  ASSERT_TRUE(run);
  EXPECT_EQ(prefs->ParentMass(), 300.5);
  EXPECT_FALSE(MDialogUtils::FileExists(prefs->SettingsPath()));
}

TEST_F(LaunchTest, IdaModeChecksNoMrmFields) {
  app->service->files[prefs->StarterMethod()] = fake::StarterSpec{.scanType = 0, .idaFace = true};
  LaunchInput in = input;
  in.mrmMode = false;
  in.fragmentMass = {"", "abc", "", "", ""};
  in.maxMRM = "0";
  in.dwellTime = "";
  in.includeFragments = in.includeNL = false;
  EXPECT_NO_THROW(CheckAndPrepareRun(in, prefs, NumberLocale::english()));
  EXPECT_EQ(prefs->MaxMRM(), 300);  // untouched
  EXPECT_FALSE(prefs->IncludeCommonFragments());
}

TEST_F(LaunchTest, GermanLocaleNumbers) {
  LaunchInput in = input;
  in.parentMass = "1300,25";
  in.fragmentMass[0] = "100,5";
  in.fragmentCE[0] = "20,5";
  in.fragmentMass[2] = "";
  in.dwellTime = "2,5";
  CheckAndPrepareRun(in, prefs, NumberLocale::german(), false);
  EXPECT_EQ(prefs->ParentMass(), 1300.25);
  EXPECT_EQ(prefs->FragmentMass(0), 100.5);
  EXPECT_EQ(prefs->FragmentCE(0), 20.5);
  EXPECT_EQ(prefs->DwellTime(), 2.5);

  // A point typed in a comma locale is no grouping: the check stops instead of reading 44525.
  in.parentMass = "445.25";
  EXPECT_EQ(failureOf([&] { CheckAndPrepareRun(in, prefs, NumberLocale::german(), false); }),
            "Please specify parent mass value.");
  EXPECT_EQ(prefs->ParentMass(), 1300.25);
}

}  // namespace

namespace {

// Typed m/z, CE, dwell and maximum take no thousands separators, and the leading number of a
// parent or first fragment reads the locale's decimal separator: "445.123" in German is refused
// instead of read as 445123, and "0,5" is a small mass, not a zero.
TEST_F(LaunchTest, TypedNumbersInEnglishAndGerman) {
  const std::string parent = "Please specify parent mass value.";
  const std::string firstFragment = "Fragment mass must be entered to create MRM methods.";
  const std::string dwell = "Please specify minimum MRM dwell time.";
  struct Case {
    const char* name;
    NumberLocale locale;
    std::function<void(LaunchInput&)> change;
    std::string message;  // empty: accepted
  };
  const auto en = NumberLocale::english();
  const auto de = NumberLocale::german();
  const std::vector<Case> cases = {
      {"three decimals, German", de, [](auto& in) { in.parentMass = "445.123"; }, parent},
      {"three decimals, English", en, [](auto& in) { in.parentMass = "445.123"; }, ""},
      {"grouped and decimal, German", de, [](auto& in) { in.parentMass = "1.234,5"; }, parent},
      {"grouped and decimal, English", en, [](auto& in) { in.parentMass = "1,234.5"; }, parent},
      {"grouped, English", en, [](auto& in) { in.parentMass = "1,234"; }, parent},
      {"fragment with three decimals, German", de, [](auto& in) { in.fragmentMass[0] = "263.125"; },
       "Fragment 1 mass is not a number."},
      {"CE with a point, German", de, [](auto& in) { in.fragmentCE[2] = "22.5"; }, "Fragment 3 CE is not a number."},
      {"dwell grouped, German", de, [](auto& in) { in.dwellTime = "1.000"; }, dwell},
      {"dwell grouped, English", en, [](auto& in) { in.dwellTime = "1,000"; }, dwell},
      {"small parent, German", de, [](auto& in) { in.parentMass = "0,5"; }, ""},
      {"small first fragment, German", de, [](auto& in) { in.fragmentMass[0] = "0,5"; }, ""},
      {"small parent, English", en, [](auto& in) { in.parentMass = "0.5"; }, ""},
      {"comma in English is no small parent", en, [](auto& in) { in.parentMass = "0,5"; }, parent},
      {"zero with a comma, German", de, [](auto& in) { in.fragmentMass[0] = "0,0"; }, firstFragment},
  };
  LaunchInput german = input;
  german.parentMass = "300,5";
  german.fragmentMass = {"100", "", "120,5", "", ""};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchInput in = c.locale.decimal == ',' ? german : input;
    c.change(in);
    EXPECT_EQ(check(in, c.locale), c.message.empty() ? "(no failure)" : c.message);
  }
  LaunchInput in = german;
  in.parentMass = "0,5";
  in.fragmentMass[0] = "0,25";
  ASSERT_EQ(check(in, de), "(no failure)");
  EXPECT_EQ(prefs->ParentMass(), 0.5);
  EXPECT_EQ(prefs->FragmentMass(0), 0.25);
}

// What the options refuse (a metabolite's formula, molecules that cannot be kept together) stops
// the launch with the option's own message, before the settings are saved; a transformations
// file that cannot be read is left to the run, which reports it after the settings are saved, as
// the dialog always has.
TEST_F(LaunchTest, OptionsRefuseBeforeTheSettingsAreSavedAnUnreadableTableInTheRun) {
  struct Case {
    const char* name;
    std::function<void(orvalis::GenerationOptions&)> arrange;
    std::string launch;  // the launch check's failure; empty: it passes, and the run fails
  };
  const std::vector<Case> cases = {
      {"a metabolite formula below zero atoms",
       [this](auto& o) {
         writeTransformations({{"1", "1", "-1", "CH2", "-14.016", "demethylation"}});
         o.parentFormula = chemistry::MoleculeFormula::parse("H2O");
       },
       "Metabolite \"demethylation\": its formula (H2O with -1 x CH2) would hold -1 C."},
      {"a molecule larger than a method",
       [this](auto& o) {
         writeTransformations({used("16.000", "oxidation")});  // 4 transitions over the two fragments
         o.keepMoleculesTogether = true;
       },
       "Metabolite \"oxidation\" has 4 transitions, more than one method holds (Maximum MRMs: 3), so they cannot "
       "be kept together."},
      {"a transformations file that is a FIFO",
       [this](auto&) {
         const std::string table = base + "OrvalisMRM Transformations.txt";
         std::filesystem::remove(table);
         ASSERT_EQ(test::makeFifo(table), "");
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(prefs->SettingsPath());
    orvalis::GenerationOptions options;
    c.arrange(options);
    LaunchInput in = input;
    in.maxMRM = "3";
    std::unique_ptr<orvalis::MVelmoraProcessing> run;
    const std::string launch =
        failureOf([&] { run = CheckAndPrepareRun(in, prefs, NumberLocale::english(), true, options); });
    if (!c.launch.empty()) {
      EXPECT_EQ(launch, c.launch);
      EXPECT_FALSE(MDialogUtils::FileExists(prefs->SettingsPath()));
      continue;
    }
    ASSERT_EQ(launch, "(no failure)");
    EXPECT_TRUE(MDialogUtils::FileExists(prefs->SettingsPath()));
    const std::string failure = failureOf([&] { run->GetAndProcess(); });
    EXPECT_EQ(failure.rfind(orvalis::kGetAndProcessPrefix, 0), 0u) << failure;
    EXPECT_NE(failure.find("OrvalisMRM Transformations.txt"), std::string::npos) << failure;
  }
  EXPECT_TRUE(app->service->disk.saves.empty());
}

// A run whose new method, or any numbered one, would land on the starter is refused before the
// settings or any method are written; the paths are compared as the write resolves them.
TEST_F(LaunchTest, RunThatWouldReplaceTheStarterIsRefused) {
  const std::string starter = prefs->StarterMethod();  // methods/starter.dam
  const std::string numbered = methodFolder() + "Run 2.dam";
  std::ofstream(numbered) << "starter";
  const std::string link = methodFolder() + "link.dam";
  std::filesystem::create_symlink(starter, link);
  const std::string linkedName = methodFolder() + "Linked.dam";
  std::filesystem::create_symlink(starter, linkedName);
  std::filesystem::create_directories(methodFolder() + "sub");
  struct Case {
    const char* name;
    std::string starter, newMethod, max;
    bool ida;
    bool refused;
  };
  // Two fragments and no transformation: two transitions, one method each at a maximum of 1.
  const std::vector<Case> cases = {
      {"the starter's own name", starter, "starter", "50", false, true},
      {"the starter's own name, IDA", starter, "starter", "50", true, true},
      {"a numbered name of the run", numbered, "Run", "1", false, true},
      {"a numbered name the run does not reach", numbered, "Run", "2", false, false},
      {"starter given by a link to the file the name writes", link, "starter", "50", false, true},
      {"a name that is a link to the starter", starter, "Linked", "50", false, true},
      {"starter given with ./ and ..", methodFolder() + "sub/.././starter.dam", "starter", "50", false, true},
      {"another letter case", starter, "Starter", "50", false, false},
      {"a trailing blank", starter, "starter ", "50", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchInput in = input;
    in.starterMethod = c.starter;
    in.newMethod = c.newMethod;
    in.maxMRM = c.max;
    in.mrmMode = !c.ida;
    prefs->BuildInclusionList(c.ida);
    app->service->files[c.starter] = fake::StarterSpec{.scanType = c.ida ? int16_t{0} : host::kScanTypeMrm, .idaFace = c.ida};
    EXPECT_EQ(check(in), c.refused ? orvalis::kReplacesStarterMessage : "(no failure)");
    EXPECT_EQ(MDialogUtils::FileExists(prefs->SettingsPath()), !c.refused);
    std::filesystem::remove(prefs->SettingsPath());
  }
  EXPECT_TRUE(app->service->disk.saves.empty());
}

}  // namespace
