// "Make Methods": the checks and their messages, a full run, and a run that fails in the
// generation.

#include <algorithm>
#include <filesystem>
#include <functional>

#include <ostream>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/CommonFuct.h"
#include "dialogs/DialogFixture.h"
#include "generation/MVelmoraProcessing.h"

namespace dialogs_test {
namespace {

using orvalis::controlArrayName;
using orvalis::ScriptPreferences;

const std::string kErrorTitle = std::string(CommonFuct::kScriptTitle) + " Error";
const std::string kMaxMessage = "Please specify valid number of the MRM transitions per method.";
const std::string kMaxRangeMessage = kMaxMessage + "  min = 1, max = 300.";

void setText(ScriptPreferences& dialog, const QString& name, const char* text) {
  control<QLineEdit>(dialog, name)->setText(QString::fromUtf8(text));
}
void setText(ScriptPreferences& dialog, const char* name, const char* text) {
  setText(dialog, QString::fromLatin1(name), text);
}
QPushButton* okButton(ScriptPreferences& dialog) { return control<QPushButton>(dialog, "OKBtn"); }

class MakeMethodsTest : public DialogTest {
 protected:
  /// A dialog loaded from settings that pass every check, on a starter of the given kind.
  std::unique_ptr<ScriptPreferences> validDialog(Starter kind) {
    starter = makeStarter("Starter", kind);
    writeSettings({"Use Orvalis Transitions?\t0", "Parent Mass:\t445.25", "Fragment Mass 1\t163.1\t25",
                   "Fragment Mass 2\t120.5\t30", "Fragment Mass 4\t99\t20",
                   "Starter Acquisition Method:\t" + starter, "New Method Name:\tRun", "Dwell Time:\t5",
                   "Maximum MRM Transitions:\t2", "Build Inclusion List:\tFalse",
                   "Include Common Fragments:\tTrue", "Include Common Neutral Losses:\tTrue"});
    return loadedDialog();
  }

  /// The files of the method folder, by name.
  std::vector<std::string> methodFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(methodFolder()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string starter;
};

struct CheckCase {
  const char* name;
  std::function<void(ScriptPreferences&)> edit;
  std::string message;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class MakeMethodsCheckTest : public MakeMethodsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(MakeMethodsCheckTest, StopsWithTheMessageBeforeSavingOrWriting) {
  const CheckCase& c = GetParam();
  auto dialog = validDialog(Starter::Mrm);
  const auto settingsBefore = test::TempFolder::read(settingsPath());
  c.edit(*dialog);

  okButton(*dialog)->click();

  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].title, kErrorTitle);
  EXPECT_EQ(kit->messages[0].text, c.message);
  EXPECT_TRUE(okButton(*dialog)->isEnabled());
  EXPECT_EQ(test::TempFolder::read(settingsPath()), settingsBefore);
  EXPECT_EQ(methodFiles(), std::vector<std::string>{"Starter.dam"});
  EXPECT_FALSE(std::filesystem::exists(home.folder().file("Projects/Default/Elsewhere.dam")));
}

INSTANTIATE_TEST_SUITE_P(
    Checks, MakeMethodsCheckTest,
    ::testing::Values(
        CheckCase{"ParentEmpty", [](auto& d) { setText(d, "ParMassTxt", ""); },
                  "Please specify parent mass value."},
        CheckCase{"ParentZero", [](auto& d) { setText(d, "ParMassTxt", "0"); },
                  "Please specify parent mass value."},
        CheckCase{"ParentNegative", [](auto& d) { setText(d, "ParMassTxt", "-5"); },
                  "Please specify parent mass value."},
        CheckCase{"ParentDigitsThenText", [](auto& d) { setText(d, "ParMassTxt", "12abc"); },
                  "Please specify parent mass value."},
        CheckCase{"StarterMissing", [](auto& d) { setText(d, "AcqMethodTxt", "/no/such/Starter.dam"); },
                  "Please specify valid starter method."},
        CheckCase{"NewNameEmpty", [](auto& d) { setText(d, "NewNameTxt", ""); },
                  "Please specify new method name."},
        CheckCase{"NewNameLeavesTheFolder", [](auto& d) { setText(d, "NewNameTxt", "../Elsewhere"); },
                  "The new method name must not contain a path separator or be '.' or '..'."},
        CheckCase{"FragmentWithoutCE",
                  [](auto& d) {
                    setText(d, controlArrayName("FrMassTxt", 2), "140");
                    setText(d, controlArrayName("FrCETxt", 2), "");
                  },
                  "Please specify CE for Fragment 3"},
        CheckCase{"MaxEmpty", [](auto& d) { setText(d, "MaxMRMTxt", ""); }, kMaxMessage},
        CheckCase{"MaxNotANumber", [](auto& d) { setText(d, "MaxMRMTxt", "many"); }, kMaxMessage},
        CheckCase{"MaxZero", [](auto& d) { setText(d, "MaxMRMTxt", "0"); }, kMaxRangeMessage},
        CheckCase{"MaxRoundsToZero", [](auto& d) { setText(d, "MaxMRMTxt", "0.4"); },
                  kMaxRangeMessage},
        CheckCase{"MaxAboveLimit", [](auto& d) { setText(d, "MaxMRMTxt", "301"); }, kMaxRangeMessage},
        CheckCase{"DwellNotANumber", [](auto& d) { setText(d, "DwellTxt", "5 ms"); },
                  "Please specify minimum MRM dwell time."},
        CheckCase{"IdaRunOnAnMrmStarter",
                  [](auto& d) { control<QRadioButton>(d, "Opt_BuildIDAInclusion")->click(); },
                  "Selected method is not an IDA experiment."},
        CheckCase{"FirstFragmentEmpty",
                  [](auto& d) {
                    setText(d, controlArrayName("FrMassTxt", 0), "");
                    setText(d, controlArrayName("FrCETxt", 0), "");
                  },
                  "Fragment mass must be entered to create MRM methods."},
        CheckCase{"NewNameIsTheStarters", [](auto& d) { setText(d, "NewNameTxt", "Starter"); },
                  "The new method would replace the starter method. Please choose another new method name."},
        CheckCase{"NewNameWithATab", [](auto& d) { setText(d, "NewNameTxt", "Tab\tName"); },
                  "The new method name must not contain a control character (such as TAB, line feed or NUL)."},
        CheckCase{"StarterPathWithAControlCharacter",
                  [](auto& d) {
                    // An existing copy of the starter, beside the method folder, whose name holds one.
                    const std::filesystem::path starter = control<QLineEdit>(d, "AcqMethodTxt")->text().toStdString();
                    const auto copy = starter.parent_path().parent_path() / "Starter\x01.dam";
                    std::filesystem::copy_file(starter, copy);
                    setText(d, "AcqMethodTxt", copy.string().c_str());
                  },
                  "Please specify valid starter method."},
        CheckCase{"ParentWithThreeDecimalsInGerman",
                  [](auto& d) {
                    platform::setCurrentLocale(platform::NumberLocale::german());
                    setText(d, "ParMassTxt", "445.123");
                  },
                  "Please specify parent mass value."},
        CheckCase{"NothingToInclude",
                  [](auto& d) {
                    control<QCheckBox>(d, "IncludeFragmentsChk")->setChecked(false);
                    control<QCheckBox>(d, "IncludeNLChk")->setChecked(false);
                  },
                  "Please specify the fragments to be included."}),
    [](const auto& row) { return std::string(row.param.name); });

struct RunCase {
  const char* name;
  Starter starter;
  bool ida;
  std::vector<std::string> files;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class MakeMethodsRunTest : public MakeMethodsTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(MakeMethodsRunTest, WritesTheMethodsAndStaysOpenForAnotherRun) {
  const RunCase& c = GetParam();
  auto dialog = validDialog(c.starter);
  if (c.ida) control<QRadioButton>(*dialog, "Opt_BuildIDAInclusion")->click();
  setText(*dialog, "ParMassTxt", "500.5");
  setText(*dialog, "NewNameTxt", "New");
  std::vector<bool> enabledWhileRunning;
  kit->onPump = [&] { enabledWhileRunning.push_back(okButton(*dialog)->isEnabled()); };

  okButton(*dialog)->click();

  EXPECT_TRUE(kit->messages.empty()) << kit->messages.at(0).text;
  EXPECT_TRUE(okButton(*dialog)->isEnabled());
  ASSERT_FALSE(enabledWhileRunning.empty());
  EXPECT_EQ(std::count(enabledWhileRunning.begin(), enabledWhileRunning.end(), true), 0);
  std::vector<std::string> expected = c.files;
  expected.push_back("Starter.dam");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(methodFiles(), expected);

  orvalis::MProcPrefs saved(baseFolder());
  EXPECT_DOUBLE_EQ(saved.ParentMass(), 500.5);
  EXPECT_EQ(saved.NewMethod(), "New");
  EXPECT_EQ(saved.BuildInclusionList(), c.ida);

  // A second click runs again with the same values.
  okButton(*dialog)->click();
  EXPECT_TRUE(kit->messages.empty());
  EXPECT_TRUE(okButton(*dialog)->isEnabled());
  EXPECT_EQ(methodFiles(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MakeMethodsRunTest,
    // Three fragments and no transformation set give three transitions, two to a method.
    ::testing::Values(RunCase{"Mrm", Starter::Mrm, false, {"New.dam", "New 2.dam"}},
                      RunCase{"Ida", Starter::Ida, true, {"New.dam"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MakeMethodsTest, TheDialogWaitsForItsRunToEnd) {
  for (const bool ida : {false, true}) {
    SCOPED_TRACE(ida ? "IDA" : "MRM");
    auto dialog = validDialog(ida ? Starter::Ida : Starter::Mrm);
    if (ida) control<QRadioButton>(*dialog, "Opt_BuildIDAInclusion")->click();
    dialog->show();
    auto* close = control<QPushButton>(*dialog, "CancelBtn");
    orvalis::g_prefsClosed = false;
    struct Seen {
      bool visible, closeEnabled, setMethEnabled, setTrEnabled;
    };
    std::vector<Seen> seen;
    // While the run pumps messages the user presses "Close", the close box and Escape.
    kit->onPump = [&] {
      close->click();
      dialog->close();
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(dialog.get(), &escape);
      seen.push_back({dialog->isVisible(), close->isEnabled(), control<QPushButton>(*dialog, "SetMethBtn")->isEnabled(),
                      control<QPushButton>(*dialog, "SetTrBtn")->isEnabled()});
    };
    okButton(*dialog)->click();
    kit->onPump = nullptr;

    EXPECT_TRUE(kit->messages.empty()) << kit->messages.at(0).text;
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) {
      EXPECT_TRUE(s.visible);
      EXPECT_FALSE(s.closeEnabled);
      EXPECT_FALSE(s.setMethEnabled);  // a file dialog would pause the run in its own loop
      EXPECT_FALSE(s.setTrEnabled);    // and so would the editor
    }
    EXPECT_FALSE(orvalis::g_prefsClosed);
    // After the run every control is as the mode and the source have it.
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*dialog, "SetMethBtn")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*dialog, "SetTrBtn")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(*dialog, "MaxMRMTxt")->isEnabled(), !ida);
    EXPECT_TRUE(control<QLineEdit>(*dialog, "NewNameTxt")->isEnabled());
    close->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(orvalis::g_prefsClosed);
  }
}

TEST_F(MakeMethodsTest, AFailedGenerationKeepsTheSavedSettings) {
  auto dialog = validDialog(Starter::Ida);  // an MRM run on a starter without an MRM experiment
  setText(*dialog, "ParMassTxt", "321");

  okButton(*dialog)->click();

  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].title, kErrorTitle);
  EXPECT_EQ(kit->messages[0].text, std::string(orvalis::kGetAndProcessPrefix) +
                                       "The first experiment in the starter method must be an MRM experiment.");
  EXPECT_TRUE(okButton(*dialog)->isEnabled());
  EXPECT_TRUE(control<QPushButton>(*dialog, "CancelBtn")->isEnabled());
  EXPECT_EQ(methodFiles(), std::vector<std::string>{"Starter.dam"});
  EXPECT_DOUBLE_EQ(orvalis::MProcPrefs(baseFolder()).ParentMass(), 321);
}

}  // namespace
}  // namespace dialogs_test
