#pragma once
// Unattended showing for screenshots: each top-level window that appears is saved as a PNG of
// the screen and then closed, so that a run needs no user. Buttons named in
// VELMORA_SCREENSHOT_PRESS are pressed in between, so that the windows they open are shot too.

#include <QObject>
#include <QString>
#include <QStringList>

namespace velmora {

/// Folder for screenshots when VELMORA_SCREENSHOT names one; empty otherwise.
QString screenshotFolder();
/// The buttons VELMORA_SCREENSHOT_PRESS names, separated by commas.
QStringList screenshotPresses();

class ScreenshotDriver : public QObject {
 public:
  /// Delay between a window's showing and its screenshot, so that it has been painted.
  static constexpr int kSettleMs = 700;

  /// `presses`: object names of buttons to press in each window after its shot, in order.
  explicit ScreenshotDriver(QString folder, QStringList presses = {}, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void captureAndClose(QWidget* window);

  QString m_folder;
  QStringList m_presses;
  int m_count = 0;
};

}  // namespace velmora
