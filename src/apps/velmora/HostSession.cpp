#include "HostSession.h"

#include "DisplayCheck.h"
#include "FirstStart.h"
#include "ScreenshotDriver.h"
#include "common/CommonFuct.h"
#include "host/HostApplication.h"
#include "host/sim/Components.h"
#include "ui/QtToolkit.h"

namespace velmora {

namespace {

std::unique_ptr<QApplication> startQt(int& argc, char** argv) {
  const DisplayCheck display;
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

HostSession::HostSession(int& argc, char** argv) : m_app(startQt(argc, argv)) {
  // No display name: Qt would append it to every window's title on X11, and the script's
  // windows carry their own captions exactly.
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  // The progress windows are those of the script's runs.
  m_previousToolkit = platform::setToolkit(
      std::make_shared<orvalis::ui::QtToolkit>(orvalis::ui::QtToolkit::kDefaultProgressDelayMs, CommonFuct::kScriptTitle));
  // Scripts find the host as the running "Velmora.application".
  m_running = std::make_unique<platform::com::RunningRegistration>(host::kHostApplicationProgId, host::sim::makeApplication());
  seedDataFolderOnFirstStart();
  if (const QString folder = screenshotFolder(); !folder.isEmpty()) {
    m_screenshots = std::make_unique<ScreenshotDriver>(folder, screenshotPresses());
    m_app->installEventFilter(m_screenshots.get());
  }
}

HostSession::~HostSession() {
  if (m_screenshots) m_app->removeEventFilter(m_screenshots.get());
  m_screenshots.reset();
  m_running.reset();
  platform::setToolkit(std::move(m_previousToolkit));
  m_app.reset();
}

}  // namespace velmora
