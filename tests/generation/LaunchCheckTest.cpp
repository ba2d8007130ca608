#include "generation/LaunchCheck.h"

#include <gtest/gtest.h>

#include <fstream>

#include "GenerationFixture.h"
#include "common/MDialogUtils.h"
#include "platform/Error.h"

namespace {

using orvalis::CheckAndPrepareRun;
using orvalis::CheckMaxMRM;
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
      {"0.4", en, 0, kMaxRange},   {"-5", en, 0, kMaxRange},    {"1e20", en, 0, kMaxRange}, {"1.000", de, 0, kMaxRange},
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
  EXPECT_EQ(failureOf([] { CheckNewMethodName(std::string("a\0b", 3)); }), "The new method name must not contain a NUL character.");
  for (const std::string good : {"New", "   ", "...", ".hidden", "a.b", "Méthode 2"}) {
    SCOPED_TRACE(good);
    EXPECT_NO_THROW(CheckNewMethodName(good));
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
  std::string check(const LaunchInput& in) {
    return failureOf([&] { CheckAndPrepareRun(in, prefs, NumberLocale::english()); });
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
  in.parentMass = "1.300,25";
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
