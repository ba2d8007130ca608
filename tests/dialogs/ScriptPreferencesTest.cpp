// The preferences dialog: its load, the transformation source, the starter choice and closing.

#include <ostream>

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "common/CommonFuct.h"
#include "dialogs/DialogFixture.h"
#include "dialogs/ShowScriptPreferences.h"
#include "support/CaptionFit.h"
#include "platform/Error.h"
#include "ui/Twips.h"

namespace dialogs_test {
namespace {

using orvalis::controlArrayName;
using orvalis::ScriptPreferences;

const std::string kErrorTitle = std::string(CommonFuct::kScriptTitle) + " Error";

/// The controls that only MRM mode enables.
std::vector<QWidget*> mrmOnlyControls(const ScriptPreferences& dialog) {
  std::vector<QWidget*> out;
  for (const char* name : {"MaxMRMTxt", "DwellTxt", "IncludeFragmentsChk", "IncludeNLChk"})
    out.push_back(control<QWidget>(dialog, QString::fromLatin1(name)));
  for (int n = 0; n < orvalis::kFragmentSlots; ++n) {
    out.push_back(control<QWidget>(dialog, controlArrayName("FrMassTxt", n)));
    out.push_back(control<QWidget>(dialog, controlArrayName("FrCETxt", n)));
  }
  return out;
}

QString textOf(const ScriptPreferences& dialog, const QString& name) {
  return control<QLineEdit>(dialog, name)->text();
}
QString textOf(const ScriptPreferences& dialog, const char* name) { return textOf(dialog, QString::fromLatin1(name)); }

bool checked(const ScriptPreferences& dialog, const char* name) {
  return control<QAbstractButton>(dialog, QString::fromLatin1(name))->isChecked();
}
bool enabled(const ScriptPreferences& dialog, const char* name) {
  return control<QWidget>(dialog, QString::fromLatin1(name))->isEnabled();
}

using LoadTest = DialogTest;

TEST_F(LoadTest, CaptionLayoutAndFonts) {
  auto dialog = loadedDialog();
  EXPECT_EQ(dialog->windowTitle().toStdString(),
            "Build IDA/MRM  Methods for Bio-Transformations 1.2  Preferences");
  EXPECT_EQ(dialog->size(), orvalis::ui::twipsRect(0, 0, 7230, 6930).size());

  // Geometry is relative to the containing frame.
  auto* frame2 = control<QGroupBox>(*dialog, "Frame2");
  auto* acq = control<QLineEdit>(*dialog, "AcqMethodTxt");
  EXPECT_EQ(acq->parentWidget(), frame2);
  EXPECT_EQ(acq->geometry(), orvalis::ui::twipsRect(1560, 480, 4215, 285));
  EXPECT_EQ(frame2->geometry(), orvalis::ui::twipsRect(225, 3555, 6735, 2655));
  EXPECT_EQ(control<QLineEdit>(*dialog, controlArrayName("FrCETxt", 2))->geometry(),
            orvalis::ui::twipsRect(2250, 1755, 950, 285));
  EXPECT_EQ(control<QPushButton>(*dialog, "OKBtn")->text().toStdString(), "Make Methods");
  EXPECT_EQ(control<QRadioButton>(*dialog, "Opt_BuildIDAInclusion")->text().toStdString(),
            "Build IDA Method (Add Parent and Metabolites to Inclusion List)");

  // Frames bold, the labels inside them at the normal weight.
  auto* frame1 = control<QGroupBox>(*dialog, "Frame1");
  EXPECT_EQ(frame1->title().toStdString(), "Parent Information (m/z)");
  EXPECT_TRUE(frame1->font().bold());
  EXPECT_FALSE(control<QWidget>(*dialog, controlArrayName("Label1", 3))->font().bold());
  EXPECT_DOUBLE_EQ(frame1->font().pointSizeF(), 8.25);
}

TEST_F(LoadTest, EveryCaptionFitsItsControl) {
  auto dialog = loadedDialog();
  dialog->show();  // laid out and polished as the user sees it
  const auto captions = test::measureCaptions(*dialog);
  // Three frames, thirteen labels, four option buttons, two check boxes and four buttons.
  EXPECT_EQ(captions.size(), 26u);
  for (const auto& c : captions) EXPECT_TRUE(c.fits()) << c;
}

struct LocaleCase {
  const char* name;
  platform::NumberLocale locale;
  const char* dwellStored;
  const char* dwellShown;
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class LoadLocaleTest : public DialogTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LoadLocaleTest, FillsControlsInMrmMode) {
  const LocaleCase& c = GetParam();
  platform::setCurrentLocale(c.locale);
  const std::string dec(1, c.locale.decimal);
  writeSettings({"Use Orvalis Transitions?\t0",
                 "Parent Mass:\t445" + dec + "25",
                 "Fragment Mass 1\t163" + dec + "1\t25",
                 "Fragment Mass 2\t\t35",  // a CE without a mass: the slot stays empty
                 "Fragment Mass 3\t-12\t30",
                 "Fragment Mass 5\t99\t41" + dec + "5",
                 "Starter Acquisition Method:\t/data/Starter.dam",
                 "New Method Name:\tNew Name",
                 std::string("Dwell Time:\t") + c.dwellStored,
                 "Maximum MRM Transitions:\t120",
                 "Build Inclusion List:\tFalse",
                 "Include Common Fragments:\tFalse",
                 "Include Common Neutral Losses:\tTrue"});

  auto before = orvalis::CurrentPrefs();
  auto dialog = loadedDialog();
  ASSERT_NE(orvalis::CurrentPrefs(), nullptr);
  EXPECT_NE(orvalis::CurrentPrefs(), before);

  EXPECT_EQ(textOf(*dialog, "ParMassTxt").toStdString(), "445" + dec + "25");
  const std::vector<std::pair<std::string, std::string>> fragments{
      {"163" + dec + "1", "25"}, {"", ""}, {"", ""}, {"", ""}, {"99", "41" + dec + "5"}};
  for (int n = 0; n < orvalis::kFragmentSlots; ++n) {
    SCOPED_TRACE("fragment " + std::to_string(n + 1));
    EXPECT_EQ(textOf(*dialog, controlArrayName("FrMassTxt", n)).toStdString(), fragments[n].first);
    EXPECT_EQ(textOf(*dialog, controlArrayName("FrCETxt", n)).toStdString(), fragments[n].second);
  }
  EXPECT_EQ(textOf(*dialog, "AcqMethodTxt").toStdString(), "/data/Starter.dam");
  EXPECT_EQ(textOf(*dialog, "NewNameTxt").toStdString(), "New Name");
  EXPECT_EQ(textOf(*dialog, "MaxMRMTxt").toStdString(), "120");
  EXPECT_EQ(textOf(*dialog, "DwellTxt").toStdString(), c.dwellShown);

  EXPECT_TRUE(checked(*dialog, "Opt_BuildMRM"));
  EXPECT_FALSE(checked(*dialog, "Opt_BuildIDAInclusion"));
  for (QWidget* w : mrmOnlyControls(*dialog)) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(checked(*dialog, "IncludeFragmentsChk"));
  EXPECT_TRUE(checked(*dialog, "IncludeNLChk"));
  EXPECT_FALSE(orvalis::CurrentPrefs()->BuildInclusionList());
}

INSTANTIATE_TEST_SUITE_P(Locales, LoadLocaleTest,
                         ::testing::Values(LocaleCase{"English", platform::NumberLocale::english(), "0.5", "0.5"},
                                           LocaleCase{"German", platform::NumberLocale::german(), "0,5", "0,5"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LoadTest, IdaModeDisablesTheMrmControlsButFillsThem) {
  writeSettings({"Parent Mass:\t300", "Fragment Mass 1\t150\t20", "Dwell Time:\t5", "Maximum MRM Transitions:\t50",
                 "Build Inclusion List:\tTrue", "Include Common Fragments:\tTrue",
                 "Include Common Neutral Losses:\tFalse"});
  auto dialog = loadedDialog();
  EXPECT_TRUE(checked(*dialog, "Opt_BuildIDAInclusion"));
  EXPECT_FALSE(checked(*dialog, "Opt_BuildMRM"));
  for (QWidget* w : mrmOnlyControls(*dialog)) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(textOf(*dialog, controlArrayName("FrMassTxt", 0)).toStdString(), "150");
  EXPECT_EQ(textOf(*dialog, controlArrayName("FrCETxt", 0)).toStdString(), "20");
  EXPECT_EQ(textOf(*dialog, "MaxMRMTxt").toStdString(), "50");
  EXPECT_EQ(textOf(*dialog, "DwellTxt").toStdString(), "5");
  EXPECT_TRUE(checked(*dialog, "IncludeFragmentsChk"));
  EXPECT_FALSE(checked(*dialog, "IncludeNLChk"));
  EXPECT_TRUE(orvalis::CurrentPrefs()->BuildInclusionList());

  // Switching the mode by hand enables the controls again and keeps their contents.
  control<QRadioButton>(*dialog, "Opt_BuildMRM")->click();
  for (QWidget* w : mrmOnlyControls(*dialog)) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(textOf(*dialog, controlArrayName("FrMassTxt", 0)).toStdString(), "150");
  EXPECT_FALSE(orvalis::CurrentPrefs()->BuildInclusionList());
  EXPECT_FALSE(checked(*dialog, "Opt_BuildIDAInclusion"));
}

TEST_F(LoadTest, NoSettingsFileShowsTheConstructionValues) {
  auto dialog = loadedDialog();
  EXPECT_EQ(textOf(*dialog, "ParMassTxt").toStdString(), "0");
  EXPECT_EQ(textOf(*dialog, "MaxMRMTxt").toStdString(), "0");
  EXPECT_EQ(textOf(*dialog, "AcqMethodTxt").toStdString(), "");
  for (int n = 0; n < orvalis::kFragmentSlots; ++n)
    EXPECT_TRUE(textOf(*dialog, controlArrayName("FrMassTxt", n)).isEmpty());
  EXPECT_TRUE(checked(*dialog, "Opt_BuildMRM"));
  EXPECT_TRUE(checked(*dialog, "IncludeFragmentsChk"));
  EXPECT_TRUE(checked(*dialog, "IncludeNLChk"));
}

// The registry decides whether the sibling tool's set can be chosen.
struct SourceCase {
  const char* name;
  enum { NoValue, MissingFile, ExistingFile } registry;
  bool storedUseOrvalis;
  bool option1Enabled;
  bool option1Selected;
  bool setTrEnabled;
  bool useOrvalis;
};
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class TransformationSourceTest : public DialogTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(TransformationSourceTest, OptionsFollowTheRegistry) {
  const SourceCase& c = GetParam();
  if (c.registry == SourceCase::MissingFile) setOrvalisFile(home.folder().file("missing/Transformations.txt"));
  if (c.registry == SourceCase::ExistingFile)
    setOrvalisFile(home.folder().write("Orvalis Transformations.txt", "header\r\n"));
  writeSettings({std::string("Use Orvalis Transitions?\t") + (c.storedUseOrvalis ? "1" : "0")});

  auto dialog = loadedDialog();
  EXPECT_EQ(enabled(*dialog, "Option1"), c.option1Enabled);
  EXPECT_EQ(checked(*dialog, "Option1"), c.option1Selected);
  EXPECT_EQ(checked(*dialog, "Option2"), !c.option1Selected);
  EXPECT_EQ(enabled(*dialog, "SetTrBtn"), c.setTrEnabled);
  EXPECT_EQ(orvalis::CurrentPrefs()->BUseOrvalisSettings(), c.useOrvalis);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, TransformationSourceTest,
    ::testing::Values(SourceCase{"NoValue", SourceCase::NoValue, true, false, false, true, false},
                      SourceCase{"MissingFile", SourceCase::MissingFile, true, false, false, true, false},
                      SourceCase{"ExistingFileUsed", SourceCase::ExistingFile, true, true, true, false, true},
                      SourceCase{"ExistingFileNotUsed", SourceCase::ExistingFile, false, true, false, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LoadTest, SetBioTransformationsOnlyWithInternalSettings) {
  setOrvalisFile(home.folder().write("Orvalis Transformations.txt", "header\r\n"));
  auto dialog = loadedDialog();
  auto* option1 = control<QRadioButton>(*dialog, "Option1");
  auto* option2 = control<QRadioButton>(*dialog, "Option2");
  option1->click();
  EXPECT_FALSE(option2->isChecked());
  EXPECT_FALSE(enabled(*dialog, "SetTrBtn"));
  option2->click();
  EXPECT_FALSE(option1->isChecked());
  EXPECT_TRUE(enabled(*dialog, "SetTrBtn"));
  // The handlers leave the preference alone: "Make Methods" takes it from the option.
  EXPECT_FALSE(orvalis::CurrentPrefs()->BUseOrvalisSettings());
}

TEST_F(LoadTest, SetBioTransformationsOpensTheEditorOwnedByTheDialog) {
  auto dialog = loadedDialog();
  QWidget* editorOwner = nullptr;
  QTimer timer;  // dies with the test, so a shot that never fired cannot fire later
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* editor = QApplication::activeModalWidget();
    if (!editor) return;
    editorOwner = editor->parentWidget();
    editor->close();
  });
  timer.start(0);
  control<QPushButton>(*dialog, "SetTrBtn")->click();
  EXPECT_EQ(editorOwner, dialog.get());
  EXPECT_TRUE(kit->messages.empty());
}

using StarterTest = DialogTest;

struct ModeCase {
  const char* name;
  bool startInIda;
  Starter starter;
  bool expectIda;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class StarterModeTest : public DialogTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StarterModeTest, TheStartersScanTypeSetsTheMode) {
  const ModeCase& c = GetParam();
  writeSettings({std::string("Build Inclusion List:\t") + (c.startInIda ? "True" : "False")});
  const std::string starter = makeStarter("Chosen", c.starter);
  auto dialog = loadedDialog();
  kit->fileAnswers.push_back(starter);

  control<QPushButton>(*dialog, "SetMethBtn")->click();

  ASSERT_EQ(kit->fileRequests.size(), 1u);
  const platform::FileDialogRequest& request = kit->fileRequests[0];
  EXPECT_EQ(request.title, "Select a starter acquisition method.");
  EXPECT_EQ(request.initialFolder, methodFolder());
  EXPECT_EQ(request.filter, "Velmora Acquisition Method Files (*.dam)|*.dam");
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_EQ(request.fileName, "");
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"file", "pump"}));  // one repaint, no message

  auto* acq = control<QLineEdit>(*dialog, "AcqMethodTxt");
  EXPECT_EQ(acq->text().toStdString(), starter);
  EXPECT_EQ(acq->cursorPosition(), acq->text().size());
  EXPECT_EQ(orvalis::CurrentPrefs()->StarterMethod(), starter);
  EXPECT_EQ(checked(*dialog, "Opt_BuildIDAInclusion"), c.expectIda);
  EXPECT_EQ(checked(*dialog, "Opt_BuildMRM"), !c.expectIda);
  EXPECT_EQ(enabled(*dialog, "MaxMRMTxt"), !c.expectIda);
  EXPECT_EQ(orvalis::CurrentPrefs()->BuildInclusionList(), c.expectIda);
}

INSTANTIATE_TEST_SUITE_P(ScanTypes, StarterModeTest,
                         ::testing::Values(ModeCase{"MrmStarterFromIda", true, Starter::Mrm, false},
                                           ModeCase{"MrmStarterFromMrm", false, Starter::Mrm, false},
                                           ModeCase{"IdaStarterFromMrm", false, Starter::Ida, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StarterTest, CancellingTheFileDialogChangesNothing) {
  writeSettings({"Starter Acquisition Method:\t/old/Starter.dam", "Build Inclusion List:\tTrue"});
  auto dialog = loadedDialog();
  control<QPushButton>(*dialog, "SetMethBtn")->click();  // no answer queued: cancelled
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"file"}));
  EXPECT_EQ(textOf(*dialog, "AcqMethodTxt").toStdString(), "/old/Starter.dam");
  EXPECT_EQ(orvalis::CurrentPrefs()->StarterMethod(), "/old/Starter.dam");
  EXPECT_TRUE(checked(*dialog, "Opt_BuildIDAInclusion"));
  EXPECT_TRUE(orvalis::CurrentPrefs()->BuildInclusionList());
}

TEST_F(StarterTest, TypingAPathIsNotAnalysed) {
  auto dialog = loadedDialog();
  control<QLineEdit>(*dialog, "AcqMethodTxt")->setText(QString::fromStdString(makeStarter("Typed", Starter::Ida)));
  EXPECT_TRUE(checked(*dialog, "Opt_BuildMRM"));
  EXPECT_TRUE(kit->calls.empty());
}

struct StarterFailureCase {
  const char* name;
  bool hostRunning;
  const char* fileBytes;  // nullptr: the chosen file does not exist
};
void PrintTo(const StarterFailureCase& c, std::ostream* os) { *os << c.name; }

class StarterFailureTest : public DialogTest, public ::testing::WithParamInterface<StarterFailureCase> {};

TEST_P(StarterFailureTest, KeepsThePathAndTheModeAndShowsTheFailure) {
  const StarterFailureCase& c = GetParam();
  writeSettings({"Build Inclusion List:\tTrue"});
  auto dialog = loadedDialog();
  const std::string chosen = c.fileBytes ? home.folder().write("Chosen.dam", c.fileBytes)
                                         : makeStarter("Chosen", Starter::Mrm);
  // Only a running host may be asked: a new instance would open the MRM starter and switch modes.
  if (!c.hostRunning) stopHost();
  kit->fileAnswers.push_back(chosen);
  control<QPushButton>(*dialog, "SetMethBtn")->click();

  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].title, kErrorTitle);
  EXPECT_FALSE(kit->messages[0].text.empty());
  EXPECT_EQ(textOf(*dialog, "AcqMethodTxt").toStdString(), chosen);
  EXPECT_EQ(orvalis::CurrentPrefs()->StarterMethod(), chosen);
  EXPECT_TRUE(checked(*dialog, "Opt_BuildIDAInclusion"));
  EXPECT_TRUE(orvalis::CurrentPrefs()->BuildInclusionList());
}

INSTANTIATE_TEST_SUITE_P(Failures, StarterFailureTest,
                         ::testing::Values(StarterFailureCase{"HostNotRunning", false, nullptr},
                                           StarterFailureCase{"NotAMethod", true, "this is no method"}),
                         [](const auto& row) { return std::string(row.param.name); });

using CloseTest = DialogTest;

TEST_F(CloseTest, CloseButtonSetsTheFlagTheCloseBoxDoesNot) {
  {
    auto dialog = loadedDialog();
    dialog->show();
    ASSERT_TRUE(dialog->isVisible());
    control<QPushButton>(*dialog, "CancelBtn")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(orvalis::g_prefsClosed);
  }
  orvalis::g_prefsClosed = false;
  {
    auto dialog = loadedDialog();
    dialog->show();
    EXPECT_TRUE(dialog->close());  // what the title-bar close box does
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(orvalis::g_prefsClosed);
  }
  // Closing saves nothing and keeps the preferences object.
  EXPECT_NE(orvalis::CurrentPrefs(), nullptr);
  EXPECT_FALSE(test::TempFolder::read(settingsPath()).has_value());
}

TEST_F(CloseTest, ShowScriptPreferencesShowsTheLoadedDialogModallyUntilClosed) {
  writeSettings({"Parent Mass:\t300"});
  std::string shownTitle;
  QString shownParent;
  bool wasModal = false;
  // Runs inside the modal loop: look at the dialog, then press "Close".
  QTimer timer;  // dies with the test, so a shot that never fired cannot fire later
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<ScriptPreferences*>(QApplication::activeModalWidget());
    wasModal = dialog != nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!dialog) dialog = qobject_cast<ScriptPreferences*>(w);
    if (!dialog) return;
    shownTitle = dialog->windowTitle().toStdString();
    shownParent = textOf(*dialog, "ParMassTxt");
    control<QPushButton>(*dialog, "CancelBtn")->click();
  });
  timer.start(0);
  orvalis::ShowScriptPreferences();
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(shownTitle, "Build IDA/MRM  Methods for Bio-Transformations 1.2  Preferences");
  EXPECT_EQ(shownParent.toStdString(), "300");
  EXPECT_TRUE(orvalis::g_prefsClosed);
}

TEST_F(CloseTest, EscapeLeavesTheDialogOpenWithWhatWasTyped) {
  bool visibleAfterEscape = false;
  QString typed;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<ScriptPreferences*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* name = control<QLineEdit>(*dialog, "NewNameTxt");
    name->setText(QStringLiteral("Typed"));
    name->setFocus();
    // The key goes where the user types; the text box passes it on to the dialog.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(name, &press);
    QApplication::sendEvent(name, &release);
    QApplication::processEvents();
    visibleAfterEscape = dialog->isVisible();
    typed = name->text();
    control<QPushButton>(*dialog, "CancelBtn")->click();
  });
  timer.start(0);
  orvalis::ShowScriptPreferences();
  EXPECT_TRUE(visibleAfterEscape);
  EXPECT_EQ(typed.toStdString(), "Typed");
  EXPECT_TRUE(orvalis::g_prefsClosed);
}

TEST_F(CloseTest, ShowScriptPreferencesPassesLoadFailuresOn) {
  writeSettings({});  // an empty settings file cannot be read
  try {
    orvalis::ShowScriptPreferences();
    FAIL() << "the load passed over an unreadable settings file";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 44);
  }
  EXPECT_TRUE(kit->messages.empty());  // the caller reports it, not the dialog
}

}  // namespace
}  // namespace dialogs_test
