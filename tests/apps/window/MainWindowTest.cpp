// The host's main window offscreen: its status bar shows this build's version, and once a script
// has run, its list holds the methods that run saved, in order, each with its path.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MainWindow.h"
#include "generation/MVelmoraProcessing.h"
#include "host/HostApplication.h"
#include "host/sim/Components.h"
#include "host/sim/StarterMethod.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/LocaleNumbers.h"
#include "platform/Version.h"
#include "settings/MProcPrefs.h"
#include "support/RecordingToolkit.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

// Never destroyed: at exit Qt's own statics may already be gone when a static one would be.
QApplication& app() {
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

constexpr const char* kProgId = "WindowTest.MakeMethods";

// A script whose "ProcessActive" does what "Make Methods" does once the dialog is filled in: the
// generation through the running host. It keeps the paths the run wrote.
class MakeMethodsScript : public platform::com::Dispatch {
 public:
  MakeMethodsScript(std::shared_ptr<orvalis::MProcPrefs> prefs, std::vector<std::string>& written)
      : m_prefs(std::move(prefs)), m_written(written) {}
  void Invoke(const std::string& name, std::vector<platform::Variant>&) override {
    if (name != "ProcessActive") throw platform::Error(kUnknownMember, name);
    orvalis::MVelmoraProcessing run(m_prefs);
    run.GetAndProcess();
    m_written = run.WrittenMethods();
  }

 private:
  std::shared_ptr<orvalis::MProcPrefs> m_prefs;
  std::vector<std::string>& m_written;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    host::sim::registerComponents();
    running = std::make_unique<platform::com::RunningRegistration>(host::kHostApplicationProgId,
                                                                    host::sim::makeApplication());
    const std::string methods = home.path() + "/methods/";
    std::filesystem::create_directories(methods);
    host::sim::createStarterMethod(methods + "starter.dam", host::sim::StarterOptions{});
    std::ofstream(orvalis::BaseFolder() + orvalis::kTransformationsFileName, std::ios::binary)
        << "      \tUse ?\tGain/Loss\tFormula\tMass Offset\tName\r\n";
    prefs = std::make_shared<orvalis::MProcPrefs>(orvalis::BaseFolder(), platform::NumberLocale::english());
    prefs->ParentMass(300);
    prefs->FragmentMass(0, 120);
    prefs->FragmentCE(0, 25);
    prefs->FragmentMass(1, 150);
    prefs->FragmentCE(1, 30);
    prefs->StarterMethod(methods + "starter.dam");
    prefs->NewMethod("Run");
    prefs->MaxMRM(1);  // two transitions: two methods
    platform::com::writeClassRecord(
        {kProgId, "{5EC0A1E5-0000-0000-0000-000000000001}", "/nowhere/libWindowTest.so", "window test", "Make test methods"});
    platform::com::registerClass(kProgId, [this] { return std::make_shared<MakeMethodsScript>(prefs, written); });
  }
  void TearDown() override { platform::com::unregisterClass(kProgId); }

  test::ScopedVelmoraHome home;
  std::shared_ptr<test::RecordingToolkit> kit = std::make_shared<test::RecordingToolkit>();
  test::ScopedToolkit scopedKit{kit};
  std::unique_ptr<platform::com::RunningRegistration> running;
  std::shared_ptr<orvalis::MProcPrefs> prefs;
  std::vector<std::string> written;
};

TEST_F(MainWindowTest, TheStatusBarShowsThisBuildsVersion) {
  MainWindow window;
  const auto* label = window.statusBar()->findChild<QLabel*>(QStringLiteral("VersionLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), std::string("Velmora ") + platform::kVersion);
  EXPECT_STREQ(platform::kVersion, ORV_TEST_PROJECT_VERSION);  // the header made from project()
}

TEST_F(MainWindowTest, AfterARunItListsTheMethodsThatRunSaved) {
  MainWindow window;
  window.show();
  QApplication::processEvents();
  auto* lastRun = window.findChild<QListWidget*>(QStringLiteral("LastRunMethods"));
  auto* scripts = window.findChild<QListWidget*>(QStringLiteral("ScriptList"));
  ASSERT_NE(lastRun, nullptr);
  ASSERT_NE(scripts, nullptr);
  EXPECT_FALSE(lastRun->isVisible());  // no run yet
  ASSERT_EQ(scripts->count(), 1);
  EXPECT_EQ(scripts->item(0)->text(), QStringLiteral("Make test methods"));

  scripts->setCurrentRow(0);
  window.findChild<QPushButton*>(QStringLiteral("RunButton"))->click();
  EXPECT_EQ(kit->allMessageTexts(), std::vector<std::string>{});  // the run went through
  ASSERT_EQ(written.size(), 2u);
  ASSERT_EQ(lastRun->count(), 2);
  for (int i = 0; i < 2; ++i) {
    const std::string& path = written[static_cast<std::size_t>(i)];
    EXPECT_EQ(lastRun->item(i)->text(), QFileInfo(QString::fromStdString(path)).fileName());
    EXPECT_EQ(lastRun->item(i)->toolTip().toStdString(), path);
  }
  EXPECT_EQ(lastRun->item(1)->text(), QStringLiteral("Run 2.dam"));
  EXPECT_TRUE(lastRun->isVisible());
}

}  // namespace
}  // namespace velmora
