#pragma once
// The toolkit interfaces on Qt Widgets: message boxes, the file-open dialog, the message pump,
// the keyboard state and the progress window of long runs.

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>

#include "platform/Toolkit.h"

class QProgressDialog;
class QWidget;

namespace orvalis::ui {

/// Qt's name filters for a filter of "Description|pattern" pairs joined by "|":
/// "Velmora Acquisition Method Files (*.dam)|*.dam" gives "Velmora Acquisition Method Files (*.dam)".
/// A description that does not end in its pattern gets it appended in parentheses.
QStringList qtNameFilters(const std::string& filter);

/// The window that owns a new modal window: the topmost modal one, else the active window.
QWidget* modalOwner();

class QtToolkit : public platform::Toolkit {
 public:
  /// Runs shorter than this show no progress window.
  static constexpr int kDefaultProgressDelayMs = 1000;

  /// `progressTitle`: the caption of the progress window, that of the script whose run it shows
  /// (every window of a script carries the script's title); empty, the application's name.
  explicit QtToolkit(int progressDelayMs = kDefaultProgressDelayMs, std::string progressTitle = {});
  ~QtToolkit() override;

  void showMessage(const std::string& title, const std::string& text) override;
  void showPlainMessage(const std::string& text) override;
  std::string openFileDialog(const platform::FileDialogRequest& request) override;
  void processPendingMessages() override;
  short keyState(int virtualKey) override;
  void reportProgress(int done, int total) override;

  /// The progress window of the current run, when one is shown (for tests).
  QProgressDialog* progressWindow() const;

 private:
  void closeProgress();

  int m_progressDelayMs;
  std::string m_progressTitle;
  QElapsedTimer m_runClock;
  int m_lastDone = -1;
  int m_lastTotal = -1;
  QPointer<QProgressDialog> m_progress;
};

}  // namespace orvalis::ui
