#pragma once
// What the windowed host holds for its life: the Qt application with the Qt toolkit, its
// application object registered as running, and a data folder seeded on first start.

#include <memory>

#include <QApplication>

#include "platform/ComponentModel.h"
#include "platform/Toolkit.h"

namespace velmora {

class ScreenshotDriver;

class HostSession {
 public:
  /// @throw Error when the host's application object cannot be made or the data folder seeded.
  HostSession(int& argc, char** argv);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  QApplication& app() { return *m_app; }

 private:
  std::unique_ptr<QApplication> m_app;
  std::shared_ptr<platform::Toolkit> m_previousToolkit;
  std::unique_ptr<platform::com::RunningRegistration> m_running;
  std::unique_ptr<ScreenshotDriver> m_screenshots;
};

}  // namespace velmora
