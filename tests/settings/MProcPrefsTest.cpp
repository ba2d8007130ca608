#include "settings/MProcPrefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/DataFolderService.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "support/TempFolder.h"

namespace {

using orvalis::MProcPrefs;
using platform::NumberLocale;

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

class MProcPrefsTest : public ::testing::Test {
 protected:
  std::string base() const { return m_folder.path() + "/"; }
  std::string settingsPath() const { return base() + orvalis::kSettingsFileName; }
  void writeSettings(const std::string& bytes) const { m_folder.write(orvalis::kSettingsFileName, bytes); }
  std::string readSettings() const { return test::TempFolder::read(settingsPath()).value_or("<missing>"); }
  MProcPrefs load(const NumberLocale& locale = NumberLocale::english()) const { return MProcPrefs(base(), locale); }

  test::ScopedVelmoraHome m_home;
  test::TempFolder m_folder;
};

void expectConstructionValues(const MProcPrefs& p) {
  EXPECT_FALSE(p.BUseOrvalisSettings());
  EXPECT_EQ(0, p.ParentMass());
  for (int s = 0; s < orvalis::kFragmentSlots; ++s) {
    EXPECT_EQ(0, p.FragmentMass(s)) << s;
    EXPECT_EQ(0, p.FragmentCE(s)) << s;
  }
  EXPECT_EQ("", p.StarterMethod());
  EXPECT_EQ("", p.NewMethod());
  EXPECT_EQ(0, p.DwellTime());
  EXPECT_EQ(0, p.MaxMRM());
  EXPECT_FALSE(p.BuildInclusionList());
  EXPECT_TRUE(p.IncludeCommonFragments());
  EXPECT_TRUE(p.IncludeCommonNL());
}

TEST_F(MProcPrefsTest, WithoutSettingsFileEveryValueIsItsConstructionValue) {
  const MProcPrefs p = load();
  EXPECT_EQ(settingsPath(), p.SettingsPath());
  expectConstructionValues(p);
}

TEST_F(MProcPrefsTest, EmptySettingsFileFailsConstructionWith44) {
  writeSettings("");
  try {
    load();
    FAIL() << "construction succeeded";
  } catch (const platform::Error& e) {
    EXPECT_EQ(44, e.number());
    EXPECT_EQ("The file could not be read.", e.description());
  }
}

TEST_F(MProcPrefsTest, OnlyParentMassLineKeepsEverythingElse) {
  writeSettings("Parent Mass:\t300");
  MProcPrefs p = load();
  EXPECT_EQ(300, p.ParentMass());
  p.ParentMass(0);
  expectConstructionValues(p);
}

struct ReadCase {
  const char* name;
  std::vector<std::string> lines;
  std::function<void(const MProcPrefs&)> check;
};

TEST_F(MProcPrefsTest, ReadingRules) {
  const std::vector<ReadCase> cases = {
      {"a later line sets only the value it holds",
       {"Fragment Mass 3\t100\t40", "Fragment Mass 3\t250.1"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(250.1, p.FragmentMass(2));
         EXPECT_EQ(40, p.FragmentCE(2));
       }},
      {"an empty mass field sets only the collision energy",
       {"Fragment Mass 2\t\t35"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(0, p.FragmentMass(1));
         EXPECT_EQ(35, p.FragmentCE(1));
       }},
      {"an empty line ends the reading",
       {"Parent Mass:\t1", "", "Dwell Time:\t7"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(1, p.ParentMass());
         EXPECT_EQ(0, p.DwellTime());
       }},
      {"a line that begins with a TAB ends the reading",
       {"Parent Mass:\t1", "\tDwell Time:\t7", "Maximum MRM Transitions:\t5"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(0, p.DwellTime());
         EXPECT_EQ(0, p.MaxMRM());
       }},
      {"an empty first line does not end the reading",
       {"", "Parent Mass:\t2", "Dwell Time:\t7"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(2, p.ParentMass());
         EXPECT_EQ(7, p.DwellTime());
       }},
      {"keys in another case, without colon or with a slot outside 1 to 5 are unknown",
       {"parent mass:\t1", "Parent Mass\t2", "Fragment Mass 6\t3", "Fragment Mass 0\t3", "Fragment Mass 11\t3",
        "Fragment Mass\t3", " Parent Mass:\t4", "DWELL TIME:\t5"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(0, p.ParentMass());
         EXPECT_EQ(0, p.DwellTime());
         for (int s = 0; s < orvalis::kFragmentSlots; ++s) EXPECT_EQ(0, p.FragmentMass(s));
       }},
      {"a key given twice takes its later value; order does not matter",
       {"Maximum MRM Transitions:\t10", "Parent Mass:\t5", "Maximum MRM Transitions:\t20"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(20, p.MaxMRM());
         EXPECT_EQ(5, p.ParentMass());
       }},
      {"values that do not convert leave their property alone",
       {"Parent Mass:\t12", "Parent Mass:\t12abc", "Maximum MRM Transitions:\t50", "Maximum MRM Transitions:\tmany",
        "Maximum MRM Transitions:\t99999999999", "Dwell Time:\t3", "Dwell Time:", "Fragment Mass 1\t9\t8",
        "Fragment Mass 1\tx\ty"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(12, p.ParentMass());
         EXPECT_EQ(50, p.MaxMRM());
         EXPECT_EQ(3, p.DwellTime());
         EXPECT_EQ(9, p.FragmentMass(0));
         EXPECT_EQ(8, p.FragmentCE(0));
       }},
      {"a whole number is read from a decimal by rounding halves to even",
       {"Maximum MRM Transitions:\t2.5"},
       [](const MProcPrefs& p) { EXPECT_EQ(2, p.MaxMRM()); }},
      {"texts are taken verbatim; a line without its second field keeps the text",
       {"Starter Acquisition Method:\t C:\\Methods\\Caf\xE9 start.dam ", "New Method Name:\tnew one",
        "New Method Name:"},
       [](const MProcPrefs& p) {
         EXPECT_EQ(" C:\\Methods\\Caf\u00e9 start.dam ", p.StarterMethod());
         EXPECT_EQ("new one", p.NewMethod());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(crlfLines(c.lines));
    c.check(load());
  }
}

TEST_F(MProcPrefsTest, UseOrvalisTransitionsIsTrueOnlyForTheWholeNumberOne) {
  struct Case {
    const char* value;
    bool before;
    bool expected;
  };
  // "1.4" rounds to 1 and "1.5" to 2, as every 16-bit reading rounds; 70000 does not fit.
  const Case cases[] = {{"1", false, true},    {"0", true, false},    {"2", true, false},
                        {"-1", true, false},   {"abc", true, true},   {"abc", false, false},
                        {"1.4", false, true},  {"1.5", true, false},  {"0.5", true, false},
                        {"70000", true, true}, {"", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    writeSettings(crlfLines({std::string("Use Orvalis Transitions?\t") + (c.before ? "1" : "0"),
                             std::string("Use Orvalis Transitions?\t") + c.value}));
    EXPECT_EQ(c.expected, load().BUseOrvalisSettings());
  }
}

TEST_F(MProcPrefsTest, SwitchesReadWordsInAnyCaseOrNumbers) {
  struct Case {
    const char* value;
    bool expected;
  };
  // Include Common Fragments starts true and Build Inclusion List false, so "unchanged" shows in both.
  const Case fragments[] = {{"False", false}, {"FALSE", false}, {"0", false}, {"yes", true}, {"", true}};
  const Case inclusion[] = {{"TRUE", true}, {"true", true}, {"-1", true}, {"2.5", true},
                            {"0", false},   {"False", false}, {"yes", false}};
  for (const auto& c : fragments) {
    SCOPED_TRACE(c.value);
    writeSettings(crlfLines({std::string("Include Common Fragments:\t") + c.value}));
    EXPECT_EQ(c.expected, load().IncludeCommonFragments());
  }
  for (const auto& c : inclusion) {
    SCOPED_TRACE(c.value);
    writeSettings(crlfLines({std::string("Build Inclusion List:\t") + c.value}));
    EXPECT_EQ(c.expected, load().BuildInclusionList());
  }
  writeSettings(crlfLines({"Include Common Neutral Losses:\tfalse"}));
  EXPECT_FALSE(load().IncludeCommonNL());
}

TEST_F(MProcPrefsTest, GetSettingsResetsBuildInclusionListBeforeReading) {
  writeSettings(crlfLines({"Parent Mass:\t1"}));
  MProcPrefs p = load();
  p.BuildInclusionList(true);
  p.ParentMass(5);
  p.GetSettings();
  EXPECT_FALSE(p.BuildInclusionList());
  EXPECT_EQ(1, p.ParentMass());
}

TEST_F(MProcPrefsTest, NumbersAreReadInTheGivenLocale) {
  writeSettings(crlfLines({"Parent Mass:\t445,25", "Dwell Time:\t0,5"}));
  const MProcPrefs p = load(NumberLocale::german());
  EXPECT_EQ(445.25, p.ParentMass());
  EXPECT_EQ(0.5, p.DwellTime());
}

// The writer never groups, so the reader takes no thousands separators and a point is a decimal
// point in every locale: three decimals written in English are not thousands in German.
TEST_F(MProcPrefsTest, NumbersAreReadInTheFormTheWriterUses) {
  struct Case {
    const char* text;
    double english;  // 0: not a number there, the value stays
    double german;
  };
  const Case cases[] = {
      {"445.123", 445.123, 445.123}, {"263.125", 263.125, 263.125}, {"445,123", 445.123, 445.123},
      {"1.234,5", 0, 0},             {"1,234.5", 0, 0},             {"1.234.567", 0, 0},
      {"1.5E-07", 1.5e-7, 1.5e-7},   {"-12.5", -12.5, -12.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeSettings(crlfLines({std::string("Parent Mass:\t") + c.text, std::string("Fragment Mass 1\t") + c.text + "\t" + c.text,
                             std::string("Dwell Time:\t") + c.text}));
    for (const auto& [locale, expected] : {std::pair{NumberLocale::english(), c.english}, {NumberLocale::german(), c.german}}) {
      SCOPED_TRACE(std::string("decimal ") + locale.decimal);
      const MProcPrefs p = load(locale);
      EXPECT_EQ(expected, p.ParentMass());
      EXPECT_EQ(expected, p.FragmentMass(0));
      EXPECT_EQ(expected, p.FragmentCE(0));
      EXPECT_EQ(expected, p.DwellTime());
    }
  }
  // Whole numbers and switches the same way: "1.000" is one, not a thousand.
  writeSettings(crlfLines({"Maximum MRM Transitions:\t1.000", "Use Orvalis Transitions?\t1.000",
                           "Build Inclusion List:\t0.000"}));
  const MProcPrefs p = load(NumberLocale::german());
  EXPECT_EQ(1, p.MaxMRM());
  EXPECT_TRUE(p.BUseOrvalisSettings());
  EXPECT_FALSE(p.BuildInclusionList());
}

TEST_F(MProcPrefsTest, SavedInOneLocaleReadInTheOther) {
  // A comma written, a point read, and back: nothing a run saved is lost by the next.
  for (const auto& [writer, reader] : {std::pair{NumberLocale::english(), NumberLocale::german()},
                                       {NumberLocale::german(), NumberLocale::english()},
                                       {NumberLocale::german(), NumberLocale::german()},
                                       {NumberLocale::english(), NumberLocale::english()}}) {
    SCOPED_TRACE(std::string("written with ") + writer.decimal + ", read with " + reader.decimal);
    MProcPrefs saved = load(writer);
    saved.ParentMass(445.123);
    saved.FragmentMass(0, 263.125);
    saved.FragmentCE(0, 22.5);
    saved.DwellTime(12.75);
    saved.MaxMRM(100);
    saved.SaveSettings();
    // Read in the other locale, saved there, read again in the first.
    for (const NumberLocale& locale : {reader, writer}) {
      MProcPrefs p = load(locale);
      EXPECT_EQ(445.123, p.ParentMass());
      EXPECT_EQ(263.125, p.FragmentMass(0));
      EXPECT_EQ(22.5, p.FragmentCE(0));
      EXPECT_EQ(12.75, p.DwellTime());
      EXPECT_EQ(100, p.MaxMRM());
      p.SaveSettings();
    }
  }
}

// A TAB or a line end inside a text would let the name write further settings or end the file;
// the writer refuses it, whoever set the value, and the old file stays as it was.
TEST_F(MProcPrefsTest, TextsWithTabsOrLineEndsAreNotWritten) {
  const std::string old = crlfLines({"Parent Mass:\t300", "New Method Name:\tOld"});
  struct Case {
    const char* name;
    std::string starter, newMethod, message;
  };
  const std::string starterMessage = "The settings could not be saved: the starter method holds a TAB or a line break.";
  const std::string nameMessage = "The settings could not be saved: the new method name holds a TAB or a line break.";
  const std::vector<Case> cases = {
      {"line end and a key", "/m/s.dam", "Y\r\nParent Mass:\t999", nameMessage},
      {"line end at the end", "/m/s.dam", "Z\r\n", nameMessage},
      {"TAB", "/m/s.dam", "Tab\tName.dam", nameMessage},
      {"CR alone", "/m/s.dam", "a\rb", nameMessage},
      {"LF alone", "/m/s.dam", "a\nb", nameMessage},
      {"starter with a line end", "/m/a\nb.dam", "New", starterMessage},
      {"starter with a TAB", "/m/a\tb.dam", "New", starterMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(old);
    MProcPrefs p = load();
    p.StarterMethod(c.starter);
    p.NewMethod(c.newMethod);
    try {
      p.SaveSettings();
      ADD_FAILURE() << "saved";
    } catch (const platform::Error& e) {
      EXPECT_EQ(number(platform::Failure::InvalidArgument), e.number());
      EXPECT_EQ(c.message, e.description());
    }
    EXPECT_EQ(old, readSettings());
  }
  // Other control characters do not break the file's structure and read back as they are.
  MProcPrefs p = load();
  p.NewMethod(std::string("a\x01" "b\x7F", 4));
  p.SaveSettings();
  EXPECT_EQ(std::string("a\x01" "b\x7F", 4), load().NewMethod());
}

TEST_F(MProcPrefsTest, FragmentIndexOutsideTheSlotsFailsAndChangesNothing) {
  MProcPrefs p = load();
  for (int bad : {-1, 5, 1000}) {
    SCOPED_TRACE(bad);
    try {
      p.FragmentMass(bad, 1);
      FAIL() << "no failure";
    } catch (const platform::Error& e) {
      EXPECT_EQ(number(platform::Failure::OutOfRange), e.number());
    }
    EXPECT_THROW(p.FragmentCE(bad, 1), platform::Error);
    EXPECT_THROW((void)p.FragmentMass(bad), platform::Error);
    EXPECT_THROW((void)p.FragmentCE(bad), platform::Error);
  }
  for (int s = 0; s < orvalis::kFragmentSlots; ++s) EXPECT_EQ(0, p.FragmentMass(s));
}

void fillEveryValue(MProcPrefs& p) {
  p.BUseOrvalisSettings(true);
  p.ParentMass(445.25);
  const double masses[] = {1.0 / 3.0, 0, 250.123456789012, -12.5, 1e20};
  const double energies[] = {35, 99, 0.001, 1e-7, -3};
  for (int s = 0; s < orvalis::kFragmentSlots; ++s) {
    p.FragmentMass(s, masses[s]);
    p.FragmentCE(s, energies[s]);
  }
  p.StarterMethod("/data/Projects/Study 1/Acquisition Methods/Start \u00e9.dam");
  p.NewMethod("Metabolites run");
  p.DwellTime(12.75);
  p.MaxMRM(-300);
  p.BuildInclusionList(true);
  p.IncludeCommonFragments(false);
  p.IncludeCommonNL(false);
}

void expectClose(double expected, double actual) {
  EXPECT_NEAR(expected, actual, std::abs(expected) * 1e-14) << expected;
}

TEST_F(MProcPrefsTest, SaveThenLoadGivesBackEveryValueInEnglishAndGerman) {
  for (const auto& locale : {NumberLocale::english(), NumberLocale::german()}) {
    SCOPED_TRACE(std::string("decimal ") + locale.decimal);
    MProcPrefs saved = load(locale);
    fillEveryValue(saved);
    saved.SaveSettings();
    const MProcPrefs p = load(locale);
    EXPECT_TRUE(p.BUseOrvalisSettings());
    expectClose(saved.ParentMass(), p.ParentMass());
    for (int s = 0; s < orvalis::kFragmentSlots; ++s) {
      SCOPED_TRACE(s);
      expectClose(saved.FragmentMass(s), p.FragmentMass(s));
      // A slot without mass is not written, so its energy comes back as 0.
      expectClose(saved.FragmentMass(s) == 0 ? 0 : saved.FragmentCE(s), p.FragmentCE(s));
    }
    EXPECT_EQ(saved.StarterMethod(), p.StarterMethod());
    EXPECT_EQ(saved.NewMethod(), p.NewMethod());
    EXPECT_EQ(saved.DwellTime(), p.DwellTime());
    EXPECT_EQ(-300, p.MaxMRM());
    EXPECT_TRUE(p.BuildInclusionList());
    EXPECT_FALSE(p.IncludeCommonFragments());
    EXPECT_FALSE(p.IncludeCommonNL());
  }
}

TEST_F(MProcPrefsTest, SavedFileIsExactlyTheSettingsFormat) {
  MProcPrefs p = load(NumberLocale::german());
  p.BUseOrvalisSettings(false);
  p.ParentMass(445.25);
  const double masses[] = {300.1, 250, 180.5, 150.75, 100};
  for (int s = 0; s < orvalis::kFragmentSlots; ++s) {
    p.FragmentMass(s, masses[s]);
    p.FragmentCE(s, 20 + 5 * s + 0.5);
  }
  p.StarterMethod("C:\\Methods\\Caf\u00e9.dam");
  p.NewMethod("New");
  p.DwellTime(0.5);
  p.MaxMRM(100);
  p.BuildInclusionList(false);
  p.SaveSettings();
  EXPECT_EQ(
      "Use Orvalis Transitions?\t0\r\n"
      "Parent Mass:\t445,25\r\n"
      "Fragment Mass 1\t300,1\t20,5\r\n"
      "Fragment Mass 2\t250\t25,5\r\n"
      "Fragment Mass 3\t180,5\t30,5\r\n"
      "Fragment Mass 4\t150,75\t35,5\r\n"
      "Fragment Mass 5\t100\t40,5\r\n"
      "Starter Acquisition Method:\tC:\\Methods\\Caf\xE9.dam\r\n"
      "New Method Name:\tNew\r\n"
      "Dwell Time:\t0,5\r\n"
      "Maximum MRM Transitions:\t100\r\n"
      "Build Inclusion List:\tFalse\r\n"
      "Include Common Fragments:\tTrue\r\n"
      "Include Common Neutral Losses:\tTrue\r\n",
      readSettings());

  // Without fragments the file has nine lines; the empty texts keep their TAB.
  std::filesystem::remove(settingsPath());
  MProcPrefs nine = load();
  nine.BUseOrvalisSettings(true);
  nine.ParentMass(445.25);
  nine.DwellTime(0.5);
  nine.MaxMRM(100);
  nine.SaveSettings();
  EXPECT_EQ(
      "Use Orvalis Transitions?\t1\r\n"
      "Parent Mass:\t445.25\r\n"
      "Starter Acquisition Method:\t\r\n"
      "New Method Name:\t\r\n"
      "Dwell Time:\t0.5\r\n"
      "Maximum MRM Transitions:\t100\r\n"
      "Build Inclusion List:\tFalse\r\n"
      "Include Common Fragments:\tTrue\r\n"
      "Include Common Neutral Losses:\tTrue\r\n",
      readSettings());
}

TEST_F(MProcPrefsTest, NamesAndPathsInAnyScriptComeBackAsTheyWere) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Row {
    const char* name;
    std::string starter, newMethod;
    bool utf8;  // the file needs more than Windows-1252
  };
  const Row rows[] = {
      {"Cyrillic name", "/data/start.dam", "\u041C\u0435\u0442\u0430\u0431\u043E\u043B\u0438\u0442\u044B", true},
      {"starter under a Greek folder", "/home/\u03B1\u03BD\u03BD\u03B1/\u039C\u03AD\u03B8\u03BF\u03B4\u03BF\u03B9/start.dam", "New", true},
      {"CJK and beyond the first plane", "/data/\u4EE3\u8C22/start.dam", "run \U0001F9EA", true},
      {"a file name's bytes that are no UTF-8", "/data/caf\xE9/start.dam", "New", true},
      {"Windows-1252 only", "C:\\Methods\\Caf\u00E9 \u20AC.dam", "\u0152uvre \u00FF", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MProcPrefs saved = load();
    saved.ParentMass(445.25);
    saved.StarterMethod(r.starter);
    saved.NewMethod(r.newMethod);
    saved.SaveSettings();
    const std::string bytes = readSettings();
    EXPECT_EQ(r.utf8, bytes.rfind(bom, 0) == 0);
    MProcPrefs reread = load();
    EXPECT_EQ(r.starter, reread.StarterMethod());
    EXPECT_EQ(r.newMethod, reread.NewMethod());
    EXPECT_EQ(445.25, reread.ParentMass());
    reread.SaveSettings();
    EXPECT_EQ(bytes, readSettings());
  }
}

TEST_F(MProcPrefsTest, AnsiFileIsSavedBackByteForByte) {
  // Every byte Windows-1252 gives a character (TAB, CR and LF apart) in the path and the name.
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
  const std::string file = crlfLines({"Use Orvalis Transitions?\t0", "Parent Mass:\t445.25",
                                      "Starter Acquisition Method:\tC:\\M\xE9thodes\\" + high + ".dam",
                                      "New Method Name:\t" + high, "Dwell Time:\t20", "Maximum MRM Transitions:\t100",
                                      "Build Inclusion List:\tFalse", "Include Common Fragments:\tTrue",
                                      "Include Common Neutral Losses:\tTrue"});
  writeSettings(file);
  load().SaveSettings();
  EXPECT_EQ(file, readSettings());
}

TEST_F(MProcPrefsTest, FailedSaveKeepsTheOldFileByteForByte) {
  const std::string old = crlfLines({"Parent Mass:\t1", "Some line of the user\t\xE9"});
  writeSettings(old);
  MProcPrefs p = load();
  fillEveryValue(p);

  // A read-only folder: only an ordinary user is stopped by it (root writes anyway).
  ::chmod(m_folder.path().c_str(), 0555);
  const test::Outcome readOnly = test::runWithoutPrivileges([&] { p.SaveSettings(); });
  ::chmod(m_folder.path().c_str(), 0755);
  if (readOnly.ran) {
    EXPECT_EQ(number(platform::Failure::PermissionDenied), readOnly.errorNumber);
  }
  EXPECT_EQ(old, readSettings());

  // A full disk, as a file-size limit below the new file's size: this stops root too.
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  std::string description;
  try {
    p.SaveSettings();
  } catch (const platform::Error& e) {
    description = e.description();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(std::string::npos, description.find("The settings could not be saved")) << description;
  EXPECT_NE(std::string::npos, description.find(orvalis::kSettingsFileName)) << description;
  EXPECT_EQ(old, readSettings());
  EXPECT_EQ(-300, p.MaxMRM());  // the values in memory stay

  p.SaveSettings();
  EXPECT_EQ(-300, load().MaxMRM());
}

// A data-folder service answering a fixed project path.
class FixedDataFolders : public host::DataFolderService {
 public:
  explicit FixedDataFolders(std::string path) : m_path(std::move(path)) {}
  std::string GetProjectPath(const std::string&) override { return m_path; }
  std::string GetMethodBrowsePath(const std::string&) override { return m_path + "/Acquisition Methods"; }

 private:
  std::string m_path;
};

class MProcPrefsHostTest : public MProcPrefsTest {
 protected:
  void useProjectPath(const std::string& path) {
    platform::com::registerClass(host::kDataFolderServiceProgId,
                                 [path] { return std::make_shared<FixedDataFolders>(path); });
  }
  void TearDown() override { platform::com::unregisterClass(host::kDataFolderServiceProgId); }
};

// The base folder is cut before the first folder named "Projects", and where the project lies in
// the data folder, only before one below it: a data folder inside a "Projects" folder, or named
// like "MyProjects", keeps its files to itself.
TEST(BaseFolderOf, CutsBeforeTheFirstProjectsFolderBelowTheDataFolder) {
  struct Case {
    const char* project;
    const char* dataFolder;
    const char* base;  // nullptr: refused
  };
  const Case cases[] = {
      {"/home/u/.local/share/velmora/Projects/Default/", "/home/u/.local/share/velmora/", "/home/u/.local/share/velmora/"},
      {"/x/Projects/alice/Projects/Default/", "/x/Projects/alice/", "/x/Projects/alice/"},
      {"X/MyProjects/home/Projects/Default/", "X/MyProjects/home/", "X/MyProjects/home/"},
      {"/data/sub/Projects/p", "/data/", "/data/sub/"},
      {"/elsewhere/Projects/p", "/data/", "/elsewhere/"},
      {"D:/MyProjects/Data/Projects/", "", "D:/MyProjects/Data/"},
      {"D:\\Data\\Projects\\Study1", "", "D:\\Data\\"},
      {"Projects/Study1", "", ""},
      {"/x/Projects/alice/Default/", "/x/Projects/alice/", nullptr},
      {"/a/MyProjects/b", "", nullptr},
      {"/a/Projectsx/b", "", nullptr},
      {"/a/projects/b", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    if (c.base) {
      EXPECT_EQ(orvalis::BaseFolderOf(c.project, c.dataFolder), c.base);
    } else {
      try {
        orvalis::BaseFolderOf(c.project, c.dataFolder);
        ADD_FAILURE() << "no failure";
      } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), platform::number(platform::Failure::InvalidArgument));
      }
    }
  }
}

TEST_F(MProcPrefsHostTest, SettingsPathIsCutBeforeTheFirstProjectsFolder) {
  useProjectPath("D:/MyProjects/Data/Projects/");
  EXPECT_EQ("D:/MyProjects/Data/OrvalisMRM Settings.txt", MProcPrefs().SettingsPath());

  useProjectPath(m_folder.path() + "/Projects/Study1");
  writeSettings(crlfLines({"Parent Mass:\t321"}));
  const MProcPrefs p;
  EXPECT_EQ(settingsPath(), p.SettingsPath());
  EXPECT_EQ(321, p.ParentMass());

  // A base folder that others may write to is refused: its settings could be anyone's.
  ::chmod(m_folder.path().c_str(), 0777);
  try {
    MProcPrefs shared;
    ADD_FAILURE() << "a world-writable base folder was taken: " << shared.SettingsPath();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::number(platform::Failure::PermissionDenied));
    EXPECT_NE(e.description().find(m_folder.path()), std::string::npos) << e.description();
  }
  ::chmod(m_folder.path().c_str(), 0700);
}

TEST_F(MProcPrefsHostTest, ProjectPathWithoutProjectsFailsWithInvalidArgument) {
  for (const char* path : {"D:/data/projects/Study1", "", "/home/user/PROJECTS"}) {
    SCOPED_TRACE(path);
    useProjectPath(path);
    try {
      MProcPrefs p;
      FAIL() << "construction succeeded: " << p.SettingsPath();
    } catch (const platform::Error& e) {
      EXPECT_EQ(number(platform::Failure::InvalidArgument), e.number());
    }
  }
}

}  // namespace
