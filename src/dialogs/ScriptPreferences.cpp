#include "dialogs/ScriptPreferences.h"

#include <exception>
#include <initializer_list>
#include <memory>
#include <string>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/CommonFuct.h"
#include "common/MDialogUtils.h"
#include "common/PrefsClosedFlag.h"
#include "dialogs/ShowScriptPreferences.h"
#include "generation/LaunchCheck.h"
#include "generation/MVelmoraProcessing.h"
#include "host/DataFolderService.h"
#include "host/HostApplication.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/LocaleNumbers.h"
#include "platform/Toolkit.h"
#include "settings/CRegistry.h"
#include "transformations/qt/TRansFrmDialog.h"
#include "ui/Twips.h"

namespace orvalis {

namespace {

constexpr const char* kPreferencesVersion = "1.2";
constexpr const char* kStarterDialogTitle = "Select a starter acquisition method.";
constexpr const char* kStarterDialogFilter = "Velmora Acquisition Method Files (*.dam)|*.dam";

// The form's client area, in twips.
constexpr int kClientWidth = 7230;
constexpr int kClientHeight = 6930;

constexpr const char* kFontFamily = "MS Sans Serif";
constexpr double kFontPoints = 8.25;

QString qs(const std::string& text) { return QString::fromStdString(text); }
std::string text(const QLineEdit* box) { return box->text().toStdString(); }

QFont windowFont(bool bold) {
  // Without the Windows font, fonts of Arial's or Helvetica's widths keep the captions inside
  // their boxes; the toolkit's default sans font is wider.
  static const bool substituted = [] {
    QFont::insertSubstitutions(QString::fromLatin1(kFontFamily),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    return true;
  }();
  (void)substituted;
  QFont font(QString::fromLatin1(kFontFamily));
  font.setPointSizeF(kFontPoints);
  // Setting the weight explicitly keeps the labels inside a bold frame at the normal weight.
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

/// Names a control, puts it at its place in twips inside its parent and gives it the normal font.
template <class W>
W* place(W* widget, const QString& name, int left, int top, int width, int height) {
  widget->setObjectName(name);
  widget->setGeometry(ui::twipsRect(left, top, width, height));
  widget->setFont(windowFont(false));
  return widget;
}

QGroupBox* frame(QWidget* form, const char* name, const char* caption, int left, int top, int width, int height) {
  auto* box = new QGroupBox(QString::fromUtf8(caption), form);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(ui::twipsRect(left, top, width, height));
  box->setFont(windowFont(true));
  return box;
}

QLabel* label(QWidget* parent, const QString& name, const char* caption, int left, int top, int width, int height) {
  return place(new QLabel(QString::fromUtf8(caption), parent), name, left, top, width, height);
}

QLineEdit* textBox(QWidget* parent, const QString& name, int left, int top, int width, int height) {
  return place(new QLineEdit(parent), name, left, top, width, height);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height) {
  auto* b = place(new QPushButton(QString::fromUtf8(caption), parent), QString::fromLatin1(name), left, top, width, height);
  // Enter in a text box must not press a button the user did not choose.
  b->setAutoDefault(false);
  return b;
}

QRadioButton* option(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height) {
  return place(new QRadioButton(QString::fromUtf8(caption), parent), QString::fromLatin1(name), left, top, width, height);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height) {
  return place(new QCheckBox(QString::fromUtf8(caption), parent), QString::fromLatin1(name), left, top, width, height);
}

QString name(const char* n) { return QString::fromLatin1(n); }

/// The description of the failure being handled, for the error box.
std::string currentFailureDescription() {
  try {
    throw;
  } catch (const platform::Error& e) {
    return e.description();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return platform::describe(platform::Failure::DeviceIo);
  }
}

template <class T>
std::shared_ptr<T> required(std::shared_ptr<T> object, const char* what) {
  if (!object) throw platform::makeError(platform::Failure::InvalidArgument, what);
  return object;
}

std::shared_ptr<MProcPrefs> loadedPrefs() {
  return required(CurrentPrefs(), "the preferences are not loaded");
}

}  // namespace

QString controlArrayName(const char* base, int index) {
  return QString::fromLatin1(base) + QLatin1Char('_') + QString::number(index);
}

ScriptPreferences::ScriptPreferences(QWidget* owner) : QDialog(owner) {
  setObjectName(name("ScriptPreferences"));
  setFont(windowFont(false));
  setFixedSize(ui::twipsToPixels(kClientWidth), ui::twipsToPixels(kClientHeight));
  createControls();
}

ScriptPreferences::~ScriptPreferences() = default;

void ScriptPreferences::createControls() {
  Frame1 = frame(this, "Frame1", "Parent Information (m/z)", 225, 180, 3585, 3045);
  Label1[0] = label(Frame1, controlArrayName("Label1", 0), "Parent:", 225, 405, 735, 255);
  ParMassTxt = textBox(Frame1, name("ParMassTxt"), 1215, 360, 950, 285);
  Label8 = label(Frame1, name("Label8"), "(amu)", 2250, 405, 645, 240);
  Label6 = label(Frame1, name("Label6"), "Mass (amu)", 1215, 810, 960, 240);
  Label7 = label(Frame1, name("Label7"), "CE", 2565, 810, 555, 285);
  static constexpr std::array<int, kFragmentSlots> labelTops{1110, 1470, 1830, 2190, 2550};
  static constexpr std::array<int, kFragmentSlots> massTops{1065, 1425, 1785, 2145, 2505};
  static constexpr std::array<int, kFragmentSlots> ceTops{1065, 1425, 1755, 2145, 2505};
  for (int n = 0; n < kFragmentSlots; ++n) {
    const std::string caption = "Fragment " + std::to_string(n + 1) + ":";
    Label1[n + 1] = label(Frame1, controlArrayName("Label1", n + 1), caption.c_str(), 240, labelTops[n], 975, 255);
    FrMassTxt[n] = textBox(Frame1, controlArrayName("FrMassTxt", n), n == 0 ? 1170 : 1200, massTops[n], 950, 285);
    FrCETxt[n] = textBox(Frame1, controlArrayName("FrCETxt", n), 2250, ceTops[n], 950, 285);
  }

  Frame3 = frame(this, "Frame3", "Bio-Transformations", 4035, 195, 2985, 3045);
  Option1 = option(Frame3, "Option1", "Use Orvalis Current Settings", 150, 360, 2775, 255);
  Option2 = option(Frame3, "Option2", "Use Internal Settings", 150, 720, 2535, 255);
  SetTrBtn = button(Frame3, "SetTrBtn", "Set Bio-Transformations...", 600, 1080, 2100, 295);
  IncludeFragmentsChk = checkBox(Frame3, "IncludeFragmentsChk", "Include Common Fragments", 180, 1620, 2580, 285);
  // Widened to the right within its frame, as Label3 and Opt_BuildIDAInclusion are within
  // theirs: the substituted fonts run a little wider than the Windows one and cut the caption.
  IncludeNLChk = checkBox(Frame3, "IncludeNLChk", "Include Common Neutral Losses", 180, 1980, 2775, 330);

  Frame2 = frame(this, "Frame2", "Experiment Setup", 225, 3555, 6735, 2655);
  Label2 = label(Frame2, name("Label2"), "Starter Method:", 240, 480, 1215, 255);
  AcqMethodTxt = textBox(Frame2, name("AcqMethodTxt"), 1560, 480, 4215, 285);
  SetMethBtn = button(Frame2, "SetMethBtn", "Set...", 6000, 480, 615, 295);
  Label5 = label(Frame2, name("Label5"), "New Method:", 240, 960, 1095, 255);
  NewNameTxt = textBox(Frame2, name("NewNameTxt"), 1560, 960, 4215, 285);
  Opt_BuildMRM = option(Frame2, "Opt_BuildMRM", "Build MRM Methods", 240, 1320, 1815, 375);
  Label3 = label(Frame2, name("Label3"), "Maximum MRMs :", 840, 1800, 1425, 255);
  MaxMRMTxt = textBox(Frame2, name("MaxMRMTxt"), 2280, 1800, 855, 285);
  Label4 = label(Frame2, name("Label4"), "Dwell Time (ms):", 3600, 1800, 1935, 255);
  DwellTxt = textBox(Frame2, name("DwellTxt"), 5040, 1800, 855, 285);
  Opt_BuildIDAInclusion = option(Frame2, "Opt_BuildIDAInclusion",
                                 "Build IDA Method (Add Parent and Metabolites to Inclusion List)", 240, 2160, 5235, 375);

  OKBtn = button(this, "OKBtn", "Make Methods", 1530, 6375, 2175, 375);
  CancelBtn = button(this, "CancelBtn", "Close", 3810, 6375, 2175, 375);

  // Option buttons exclude each other within their frame.
  sourceGroup = new QButtonGroup(Frame3);
  sourceGroup->setObjectName(name("Frame3Options"));
  sourceGroup->setExclusive(true);
  sourceGroup->addButton(Option1);
  sourceGroup->addButton(Option2);
  modeGroup = new QButtonGroup(Frame2);
  modeGroup->setObjectName(name("Frame2Options"));
  modeGroup->setExclusive(true);
  modeGroup->addButton(Opt_BuildMRM);
  modeGroup->addButton(Opt_BuildIDAInclusion);

  connect(Option1, &QAbstractButton::clicked, this, &ScriptPreferences::Option1Click);
  connect(Option2, &QAbstractButton::clicked, this, &ScriptPreferences::Option2Click);
  connect(Opt_BuildMRM, &QAbstractButton::clicked, this, &ScriptPreferences::OptBuildMRMClick);
  connect(Opt_BuildIDAInclusion, &QAbstractButton::clicked, this, &ScriptPreferences::OptBuildIDAInclusionClick);
  connect(SetMethBtn, &QAbstractButton::clicked, this, &ScriptPreferences::SetMethBtnClick);
  connect(SetTrBtn, &QAbstractButton::clicked, this, &ScriptPreferences::SetTrBtnClick);
  connect(CancelBtn, &QAbstractButton::clicked, this, &ScriptPreferences::CancelBtnClick);
  connect(OKBtn, &QAbstractButton::clicked, this, &ScriptPreferences::OKBtnClick);
}

void ScriptPreferences::Load() {
  setWindowTitle(qs(std::string(CommonFuct::kScriptTitle) + " " + kPreferencesVersion + " " + " Preferences"));
  SetTrBtn->setEnabled(false);

  auto prefs = std::make_shared<MProcPrefs>();
  SetCurrentPrefs(prefs);

  InitTransformationSource();

  const platform::NumberLocale& locale = platform::currentLocale();
  ParMassTxt->setText(qs(platform::formatGeneral(prefs->ParentMass(), locale)));
  for (int n = 0; n < kFragmentSlots; ++n) {
    if (prefs->FragmentMass(n) > 0) {
      FrMassTxt[n]->setText(qs(platform::formatGeneral(prefs->FragmentMass(n), locale)));
      FrCETxt[n]->setText(qs(platform::formatGeneral(prefs->FragmentCE(n), locale)));
    } else {
      FrMassTxt[n]->clear();
      FrCETxt[n]->clear();
    }
  }
  AcqMethodTxt->setText(qs(prefs->StarterMethod()));
  NewNameTxt->setText(qs(prefs->NewMethod()));
  MaxMRMTxt->setText(qs(platform::formatInteger(prefs->MaxMRM())));
  DwellTxt->setText(qs(platform::formatGeneral(prefs->DwellTime(), locale)));

  selectOption(prefs->BuildInclusionList() ? Opt_BuildIDAInclusion : Opt_BuildMRM);

  IncludeFragmentsChk->setChecked(prefs->IncludeCommonFragments());
  IncludeNLChk->setChecked(prefs->IncludeCommonNL());
}

void ScriptPreferences::InitTransformationSource() {
  auto prefs = loadedPrefs();
  std::string orvalisFile;
  {
    CRegistry registry;
    registry.Init(true, kOrvalisSettingsKey, true);
    orvalisFile = registry.GetRegistryString(kTransformationOptionsValue, "");
  }
  if (MDialogUtils::FileExists(orvalisFile)) {
    selectOption(prefs->BUseOrvalisSettings() ? Option1 : Option2);
  } else {
    // The sibling tool's set is not there: it cannot be chosen while this dialog lives.
    prefs->BUseOrvalisSettings(false);
    Option1->setEnabled(false);
    selectOption(Option2);
  }
}

void ScriptPreferences::selectOption(QRadioButton* button) {
  button->setChecked(true);
  if (button == Option1) Option1Click();
  else if (button == Option2) Option2Click();
  else if (button == Opt_BuildMRM) OptBuildMRMClick();
  else if (button == Opt_BuildIDAInclusion) OptBuildIDAInclusionClick();
}

void ScriptPreferences::Option1Click() { SetTrBtn->setEnabled(!Option1->isChecked()); }

void ScriptPreferences::Option2Click() { SetTrBtn->setEnabled(Option2->isChecked()); }

void ScriptPreferences::setMrmControlsEnabled(bool enabled) {
  MaxMRMTxt->setEnabled(enabled);
  DwellTxt->setEnabled(enabled);
  IncludeFragmentsChk->setEnabled(enabled);
  IncludeNLChk->setEnabled(enabled);
  for (int n = 0; n < kFragmentSlots; ++n) {
    FrMassTxt[n]->setEnabled(enabled);
    FrCETxt[n]->setEnabled(enabled);
  }
}

void ScriptPreferences::OptBuildMRMClick() {
  Opt_BuildMRM->setChecked(true);  // the exclusive group clears Opt_BuildIDAInclusion
  if (auto prefs = CurrentPrefs()) prefs->BuildInclusionList(false);
  setMrmControlsEnabled(true);
}

void ScriptPreferences::OptBuildIDAInclusionClick() {
  Opt_BuildIDAInclusion->setChecked(true);  // the exclusive group clears Opt_BuildMRM
  if (auto prefs = CurrentPrefs()) prefs->BuildInclusionList(true);
  setMrmControlsEnabled(false);
}

void ScriptPreferences::SetMethBtnClick() {
  try {
    platform::FileDialogRequest request;
    request.title = kStarterDialogTitle;
    {
      auto folders = platform::com::queryFace<host::DataFolderService>(
          platform::com::createInstance(host::kDataFolderServiceProgId));
      request.initialFolder = folders->GetMethodBrowsePath("");
    }
    request.filter = kStarterDialogFilter;
    request.filterIndex = 1;
    request.fileName = "";

    const std::string chosen = platform::toolkit().openFileDialog(request);
    if (chosen.empty()) return;

    // Let the dialog repaint before the host opens the method.
    platform::toolkit().processPendingMessages();
    AcqMethodTxt->setText(qs(chosen));
    loadedPrefs()->StarterMethod(chosen);
    AnalyzeStarterMethod();
  } catch (...) {
    CommonFuct::ShowErrorMessage(currentFailureDescription());
  }
}

void ScriptPreferences::AnalyzeStarterMethod() {
  try {
    auto prefs = loadedPrefs();
    // Only a host that already runs: opening a method must not start a second one.
    auto app = platform::com::queryFace<host::HostApplication>(
        platform::com::getRunning(host::kHostApplicationProgId));
    auto method = required(required(app->MethodService(), "no method service")->OpenMethod(prefs->StarterMethod()),
                           "the method could not be opened");
    int16_t scanType = 0;
    {
      MVelmoraProcessing processing(prefs);
      auto msMethod = required(processing.ExtractMSMethod(*method), "the method has no mass spectrometer method");
      auto period = required(msMethod->GetPeriod(0), "the method has no period");
      auto experiment = required(period->GetExperiment(0), "the method has no experiment");
      scanType = experiment->GetScanType();
    }
    if (scanType == host::kScanTypeMrm) {
      prefs->BuildInclusionList(false);
      selectOption(Opt_BuildMRM);
    } else {
      prefs->BuildInclusionList(true);
      selectOption(Opt_BuildIDAInclusion);
    }
    AcqMethodTxt->end(false);  // keep the file name in view
  } catch (...) {
    CommonFuct::ShowErrorMessage(currentFailureDescription());
  }
}

void ScriptPreferences::SetTrBtnClick() {
  try {
    ShowTRansFrm(this);
  } catch (...) {
    CommonFuct::ShowErrorMessage(currentFailureDescription());
  }
}

void ScriptPreferences::CancelBtnClick() {
  if (m_running) return;
  g_prefsClosed = true;
  close();
}

void ScriptPreferences::OKBtnClick() {
  OKBtn->setEnabled(false);
  try {
    LaunchInput input;
    input.useOrvalis = Option1->isChecked();
    input.parentMass = text(ParMassTxt);
    input.starterMethod = text(AcqMethodTxt);
    input.newMethod = text(NewNameTxt);
    for (int n = 0; n < kFragmentSlots; ++n) {
      input.fragmentMass[n] = text(FrMassTxt[n]);
      input.fragmentCE[n] = text(FrCETxt[n]);
    }
    input.maxMRM = text(MaxMRMTxt);
    input.dwellTime = text(DwellTxt);
    input.mrmMode = Opt_BuildMRM->isChecked();
    input.includeFragments = IncludeFragmentsChk->isChecked();
    input.includeNL = IncludeNLChk->isChecked();

    std::unique_ptr<MVelmoraProcessing> run = CheckAndPrepareRun(input, CurrentPrefs(), platform::currentLocale());
    runGeneration(*run);
  } catch (...) {
    const std::string description = currentFailureDescription();
    OKBtn->setEnabled(true);
    CommonFuct::ShowErrorMessage(description);
    return;
  }
  OKBtn->setEnabled(true);
}

void ScriptPreferences::runGeneration(MVelmoraProcessing& run) {
  // The builders pump window messages after each method; everything that could start another
  // modal loop or close the dialog waits. Re-enabling a frame keeps the controls the mode
  // disabled, since Qt remembers which children were disabled on their own.
  const auto setRunning = [this](bool running) {
    m_running = running;
    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Frame2, Frame3, CancelBtn}) w->setEnabled(!running);
  };
  setRunning(true);
  try {
    run.GetAndProcess();
  } catch (...) {
    setRunning(false);
    throw;
  }
  setRunning(false);
}

void ScriptPreferences::done(int result) {
  if (m_running) return;
  QDialog::done(result);
}

void ScriptPreferences::keyPressEvent(QKeyEvent* event) {
  // QDialog takes Escape for "Close" and would throw away what was typed.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ShowScriptPreferences(QWidget* owner) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
    throw platform::makeError(platform::Failure::InvalidArgument, "no window toolkit is running");
  ScriptPreferences dialog(owner);
  dialog.Load();
  dialog.exec();
}

}  // namespace orvalis
