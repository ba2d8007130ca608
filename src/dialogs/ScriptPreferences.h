#pragma once
// The preferences dialog: the user sets up a run, picks the starter method and starts the run.

#include <array>

#include <QDialog>

#include "settings/MProcPrefs.h"

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvalis {

class MVelmoraProcessing;

/// Object names of the control arrays: base name, "_" and the index ("FrMassTxt_0").
QString controlArrayName(const char* base, int index);

class ScriptPreferences : public QDialog {
  Q_OBJECT

 public:
  explicit ScriptPreferences(QWidget* owner = nullptr);
  ~ScriptPreferences() override;

  /// The load step: caption, a new preferences object read from the settings file (made the
  /// process-wide one), the transformation source from the registry, the controls from the
  /// preferences, the mode. @throw Error (settings file, registry) to the caller.
  void Load();

  // Click handlers. Selecting an option button from code runs its handler too, as a click does.
  void Option1Click();
  void Option2Click();
  void OptBuildMRMClick();
  void OptBuildIDAInclusionClick();
  /// Chooses the starter method in the file dialog and sets the mode from it. Never fails.
  void SetMethBtnClick();
  /// Opens the bio-transformation editor. Never fails.
  void SetTrBtnClick();
  /// "Close": marks the dialog closed by its button, then closes it.
  void CancelBtnClick();
  /// "Make Methods": checks the fields, saves the settings and runs the generation. Never fails.
  void OKBtnClick();

  /// Refused while a run goes on, so that the run stays in view until it ends.
  void done(int result) override;

 protected:
  /// Escape does not close the dialog: only "Close" and the close box do.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  /// Runs the generation with the dialog waiting for it: the frames and "Close" are disabled,
  /// so that no second run, file dialog or editor can start inside this one.
  void runGeneration(MVelmoraProcessing& run);
  void createControls();
  void InitTransformationSource();
  void AnalyzeStarterMethod();
  /// Selects an option button and raises its click, as setting its value from code does.
  void selectOption(QRadioButton* button);
  void setMrmControlsEnabled(bool enabled);

  QGroupBox* Frame1 = nullptr;
  QGroupBox* Frame2 = nullptr;
  QGroupBox* Frame3 = nullptr;
  std::array<QLabel*, 6> Label1{};
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* ParMassTxt = nullptr;
  std::array<QLineEdit*, kFragmentSlots> FrMassTxt{};
  std::array<QLineEdit*, kFragmentSlots> FrCETxt{};
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;
  QPushButton* SetTrBtn = nullptr;
  QCheckBox* IncludeFragmentsChk = nullptr;
  QCheckBox* IncludeNLChk = nullptr;
  QLineEdit* AcqMethodTxt = nullptr;
  QPushButton* SetMethBtn = nullptr;
  QLineEdit* NewNameTxt = nullptr;
  QRadioButton* Opt_BuildMRM = nullptr;
  QLineEdit* MaxMRMTxt = nullptr;
  QLineEdit* DwellTxt = nullptr;
  QRadioButton* Opt_BuildIDAInclusion = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QButtonGroup* sourceGroup = nullptr;
  QButtonGroup* modeGroup = nullptr;
  bool m_running = false;  ///< "Make Methods" is running the generation
};

}  // namespace orvalis
