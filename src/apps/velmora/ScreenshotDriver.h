#pragma once
// Unattended showing for screenshots: each top-level window that appears is saved as a PNG of
// the screen and then closed, so that a run needs no user.

#include <QObject>
#include <QString>

namespace velmora {

/// Folder for screenshots when VELMORA_SCREENSHOT names one; empty otherwise.
QString screenshotFolder();

class ScreenshotDriver : public QObject {
 public:
  /// Delay between a window's showing and its screenshot, so that it has been painted.
  static constexpr int kSettleMs = 700;

  explicit ScreenshotDriver(QString folder, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void captureAndClose(QWidget* window);

  QString m_folder;
  int m_count = 0;
};

}  // namespace velmora
