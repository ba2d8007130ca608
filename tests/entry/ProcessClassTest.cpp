// The entry class: key gating of ProcessActive, its one error box, the operations that do
// nothing, and the calls by name.

#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "common/CommonFuct.h"
#include "common/PrefsClosedFlag.h"
#include "entry/MAPIModule.h"
#include "entry/ProcessClass.h"
#include "entry/QtTestSupport.h"
#include "host/DataFolderService.h"
#include "host/sim/Components.h"
#include "platform/ComponentModel.h"
#include "settings/MProcPrefs.h"
#include "support/RecordingToolkit.h"
#include "support/TempFolder.h"

namespace {

const std::string kTitle = CommonFuct::kScriptTitle;
const std::string kDescCaption = kTitle + " Description";
const std::string kPrefsCaption = kTitle + " 1.2  Preferences";
constexpr short kDown = static_cast<short>(0x8000);
constexpr short kToggled = 0x0001;

/// A data-folder service whose project path lacks "Projects", so the dialog cannot load.
class BrokenDataFolders : public host::DataFolderService {
 public:
  std::string GetProjectPath(const std::string&) override { return "/srv/velmora-data/"; }
  std::string GetMethodBrowsePath(const std::string&) override { return "/srv/velmora-data/"; }
};

void clickClose(QWidget* window) {
  if (auto* close = window->findChild<QPushButton*>(QStringLiteral("Command1"))) close->click();
}

class ProcessClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    host::sim::registerComponents();
  }
  void TearDown() override { host::sim::registerComponents(); }

  void breakDataFolder() {
    platform::com::registerClass(host::kDataFolderServiceProgId, [] { return std::make_shared<BrokenDataFolders>(); });
  }
  /// The description the dialog's load fails with when the project path lacks "Projects".
  static std::string brokenFolderDescription() {
    try {
      orvalis::BaseFolderOf(BrokenDataFolders().GetProjectPath(""));
    } catch (const platform::Error& e) {
      return e.description();
    }
    ADD_FAILURE() << "a project path without Projects was accepted";
    return {};
  }

  test::ScopedVelmoraHome home;
  std::shared_ptr<test::RecordingToolkit> kit = std::make_shared<test::RecordingToolkit>();
  test::ScopedToolkit scope{kit};
  orvalis::ProcessClass script;
};

TEST(MAPIModuleTest, KeyIsDownOnlyWhenTheHighBitIsSet) {
  struct Case {
    short state;
    bool down;
  } cases[] = {{0, false}, {kToggled, false}, {kDown, true}, {static_cast<short>(0x8001), true}, {-128, true}, {0x7FFF, false}};
  auto kit = std::make_shared<test::RecordingToolkit>();
  test::ScopedToolkit scope(kit);
  for (const auto& c : cases) {
    kit->keyStates[platform::VK_INSERT] = c.state;
    EXPECT_EQ(MAPIModule::IsKeyDown(platform::VK_INSERT), c.down) << "state " << c.state;
  }
  EXPECT_EQ(kit->keyQueries, std::vector<int>(std::size(cases), platform::VK_INSERT));
}

TEST_F(ProcessClassTest, KeysHeldDecideWhichWindowsProcessActiveShows) {
  struct Case {
    const char* name;
    short shift;
    short insert;
    bool prefsClosedWhileDescOpen;
    std::vector<std::string> windows;
    std::vector<int> keysAsked;
  };
  const int shift = platform::VK_SHIFT, insert = platform::VK_INSERT;
  const Case cases[] = {
      {"neither", 0, 0, false, {kPrefsCaption}, {shift, insert}},
      {"shift", kDown, 0, false, {kDescCaption, kPrefsCaption}, {shift}},
      {"insert", 0, kDown, false, {}, {shift, insert}},
      {"shift and insert", kDown, kDown, false, {kDescCaption, kPrefsCaption}, {shift}},
      {"insert only toggled", 0, kToggled, false, {kPrefsCaption}, {shift, insert}},
      {"shift only toggled", kToggled, 0, false, {kPrefsCaption}, {shift, insert}},
      {"shift, preferences closed meanwhile", kDown, 0, true, {kDescCaption}, {shift}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit->keyStates = {{shift, c.shift}, {insert, c.insert}};
    kit->keyQueries.clear();
    orvalis::g_prefsClosed = true;  // left over from an earlier run; ProcessActive clears it
    test::ModalCloser closer([&](QWidget* window) {
      if (window->windowTitle().toStdString() != kDescCaption) return;
      if (c.prefsClosedWhileDescOpen) orvalis::g_prefsClosed = true;
      clickClose(window);
    });
    script.ProcessActive();
    EXPECT_EQ(closer.seen, c.windows);
    EXPECT_EQ(kit->keyQueries, c.keysAsked);
    EXPECT_TRUE(kit->messages.empty()) << kit->messages.front().text;
  }
}

TEST_F(ProcessClassTest, ProcessActiveShowsALoadFailureInOneErrorBoxAndReturns) {
  breakDataFolder();
  const std::string expected = orvalis::kProcessActiveErrorPrefix + brokenFolderDescription();
  for (short shift : {short{0}, kDown}) {
    kit->messages.clear();
    kit->setKeyDown(platform::VK_SHIFT, shift != 0);
    test::ModalCloser closer(clickClose);
    EXPECT_NO_THROW(script.ProcessActive());
    ASSERT_EQ(kit->messages.size(), 1u);
    EXPECT_EQ(kit->messages[0].title, kTitle + " Error");
    EXPECT_EQ(kit->messages[0].text, expected);
    EXPECT_EQ(closer.seen, shift ? std::vector<std::string>{kDescCaption} : std::vector<std::string>{});
  }
}

TEST_F(ProcessClassTest, ShowPrefsPassesItsFailureToTheHost) {
  breakDataFolder();
  test::ModalCloser closer;
  EXPECT_THROW(script.ShowPrefs(), platform::Error);
  std::vector<platform::Variant> none;
  EXPECT_THROW(script.Invoke("ShowPrefs", none), platform::Error);
  EXPECT_TRUE(kit->messages.empty());
  EXPECT_TRUE(closer.seen.empty());
}

TEST_F(ProcessClassTest, ShowDescAndShowPrefsShowOneWindowEach) {
  {
    test::ModalCloser closer(clickClose);
    script.ShowDesc();
    EXPECT_EQ(closer.seen, std::vector<std::string>{kDescCaption});
  }
  {
    test::ModalCloser closer;
    script.ShowPrefs();
    EXPECT_EQ(closer.seen, std::vector<std::string>{kPrefsCaption});
  }
  EXPECT_TRUE(kit->messages.empty());
}

TEST_F(ProcessClassTest, BatchAndSampleOperationsShowNothingAndChangeNoArgument) {
  test::ModalCloser closer;
  std::string fileName = "/data/Sample 1.wiff";
  int16_t index = -7;
  script.BatchStart();
  script.SampleStart(fileName, index);
  script.SampleEnd(fileName, index);
  script.BatchEnd();
  EXPECT_EQ(fileName, "/data/Sample 1.wiff");
  EXPECT_EQ(index, -7);

  std::vector<platform::Variant> args{std::string("/data/Sample 2.wiff"), int16_t{3}};
  const auto before = args;
  script.Invoke("SampleStart", args);
  script.Invoke("SampleEnd", args);
  EXPECT_EQ(args, before);
  EXPECT_TRUE(closer.seen.empty());
  EXPECT_TRUE(kit->calls.empty());
}

TEST_F(ProcessClassTest, InvokeFindsOperationsByNameAndRefusesWhatItCannotCall) {
  struct Case {
    const char* name;
    std::vector<platform::Variant> args;
    int error;  // 0: the call succeeds
  };
  const Case cases[] = {
      {"BatchStart", {}, 0},
      {"batchend", {}, 0},
      {"SAMPLESTART", {std::string("s"), int32_t{12}}, 0},
      {"NoSuchOperation", {}, platform::com::Dispatch::kUnknownMember},
      {"", {}, platform::com::Dispatch::kUnknownMember},
      {"BatchEnd", {int16_t{1}}, 450},
      {"SampleEnd", {std::string("s")}, 450},
      {"SampleStart", {int16_t{1}, int16_t{1}}, platform::number(platform::Failure::TypeMismatch)},
      {"SampleStart", {std::string("s"), 2.5}, platform::number(platform::Failure::TypeMismatch)},
      {"SampleEnd", {std::string("s"), int32_t{70000}}, platform::number(platform::Failure::Overflow)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto args = c.args;
    try {
      script.Invoke(c.name, args);
      EXPECT_EQ(c.error, 0);
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), c.error) << e.description();
    }
    EXPECT_EQ(args, c.args);
  }
  test::ModalCloser closer(clickClose);
  std::vector<platform::Variant> none;
  script.Invoke("showDesc", none);
  EXPECT_EQ(closer.seen, std::vector<std::string>{kDescCaption});
}

}  // namespace
