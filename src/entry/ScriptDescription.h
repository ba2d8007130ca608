#pragma once
// The description window of the script: one text box with what the script does, and Close.

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace orvalis {

/// The text shown in the description window: its parts joined by CR LF CR LF.
const std::string& ScriptDescriptionText();

/// Loaded anew for every show; Close unloads it, which ends its modal display.
class ScriptDescription : public QDialog {
  Q_OBJECT

 public:
  explicit ScriptDescription(QWidget* owner = nullptr);

  QPlainTextEdit* Text1() const { return m_text1; }
  QPushButton* Command1() const { return m_command1; }

 private:
  void Command1_Click();

  QPlainTextEdit* m_text1;
  QPushButton* m_command1;
};

}  // namespace orvalis
