#pragma once
// What the dialog tests share: one QApplication for the program, a fresh data folder with the
// host stand-in running in it, a recording toolkit, and helpers to write settings, registry
// values and starter methods and to find the dialog's controls.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include "common/PrefsClosedFlag.h"
#include "dialogs/ScriptPreferences.h"
#include "host/HostApplication.h"
#include "host/sim/Components.h"
#include "host/sim/DataFolders.h"
#include "host/sim/StarterMethod.h"
#include "platform/ComponentModel.h"
#include "platform/LocaleNumbers.h"
#include "settings/CRegistry.h"
#include "settings/MProcPrefs.h"
#include "support/RecordingToolkit.h"
#include "support/TempFolder.h"

namespace dialogs_test {

/// The QApplication of the test program, made before the first test and gone after the last.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char arg0[] = "dialogs_tests";
    static char* argv[] = {arg0, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};
inline ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

/// A recording toolkit that also lets a test look at the dialog while the run pumps messages.
class ObservingToolkit : public test::RecordingToolkit {
 public:
  std::function<void()> onPump;
  void processPendingMessages() override {
    RecordingToolkit::processPendingMessages();
    if (onPump) onPump();
  }
};

/// The dialog's control of that object name. @throw when there is none.
template <class T>
T* control(const QWidget& dialog, const QString& name) {
  T* found = dialog.findChild<T*>(name);
  if (!found) throw std::runtime_error("no control " + name.toStdString());
  return found;
}
template <class T>
T* control(const QWidget& dialog, const char* name) {
  return control<T>(dialog, QString::fromLatin1(name));
}

/// Starter methods the tests choose from.
enum class Starter {
  Mrm,  ///< one period, first experiment MRM (scan type 4)
  Ida,  ///< an IDA period whose first experiment is a full scan
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setCurrentLocale(platform::NumberLocale::english());
    host::sim::registerComponents();
    kit = std::make_shared<ObservingToolkit>();
    toolkitScope = std::make_unique<test::ScopedToolkit>(kit);
    startHost();
    orvalis::g_prefsClosed = false;
  }
  void TearDown() override {
    running.reset();
    orvalis::SetCurrentPrefs(nullptr);
    platform::setCurrentLocale(platform::NumberLocale::english());
  }

  void startHost() {
    running = std::make_unique<platform::com::RunningRegistration>(host::kHostApplicationProgId,
                                                                   host::sim::makeApplication());
  }
  void stopHost() { running.reset(); }

  /// The base folder of the plug-in's files: the data folder (its project lies in "Projects").
  std::string baseFolder() const { return home.path() + "/"; }
  std::string settingsPath() const { return baseFolder() + orvalis::kSettingsFileName; }
  std::string methodFolder() { return host::sim::DataFolders().GetMethodBrowsePath(""); }

  /// Writes the settings file from whole lines (fields already joined by TAB).
  void writeSettings(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    home.folder().write(orvalis::kSettingsFileName, bytes);
  }

  /// Points the sibling tool's registry value at `path`.
  static void setOrvalisFile(const std::string& path) {
    orvalis::CRegistry registry;
    registry.Init(true, orvalis::kOrvalisSettingsKey, false);
    registry.SetRegistryString(orvalis::kTransformationOptionsValue, path);
  }

  /// A starter method `name` + ".dam" in the project's method folder; its full path.
  std::string makeStarter(const std::string& name, Starter kind) {
    host::sim::StarterOptions options;
    options.scan = kind == Starter::Mrm ? host::sim::StarterScan::Mrm : host::sim::StarterScan::Ida;
    const std::string path = methodFolder() + name + ".dam";
    host::sim::createStarterMethod(path, options);
    return path;
  }

  /// A dialog with its load step run.
  static std::unique_ptr<orvalis::ScriptPreferences> loadedDialog() {
    auto dialog = std::make_unique<orvalis::ScriptPreferences>();
    dialog->Load();
    return dialog;
  }

  test::ScopedVelmoraHome home;
  std::shared_ptr<ObservingToolkit> kit;
  std::unique_ptr<test::ScopedToolkit> toolkitScope;
  std::unique_ptr<platform::com::RunningRegistration> running;
};

}  // namespace dialogs_test
