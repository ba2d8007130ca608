// A real run through the host stand-in, stopped hard at chosen and random points: every method file must
// read as a method and hold either the bytes of the run before or those of this run, never a mix
// or a part, and after the next save in the folder the run's methods are all old or all new; a run that fails part way still puts the methods saved before the failure; and a
// commit that fails puts back what it had placed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "generation/MVelmoraProcessing.h"
#include "host/sim/Application.h"
#include "host/sim/Components.h"
#include "host/sim/MethodFile.h"
#include "host/sim/StarterMethod.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/FileIO.h"
#include "platform/LocaleNumbers.h"
#include "settings/MProcPrefs.h"
#include "support/TempFolder.h"

namespace orvalis {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class DurableRun : public ::testing::Test {
 protected:
  void SetUp() override {
    host::sim::registerComponents();  // the stand-in's application, not a fake
    methods = home.path() + "/methods/";
    fs::create_directories(methods);
    host::sim::createStarterMethod(methods + "starter.dam", host::sim::StarterOptions{});
    prefs = std::make_shared<MProcPrefs>(BaseFolder(), platform::NumberLocale::english());
    prefs->ParentMass(300);
    for (int i = 0; i < 5; ++i) {
      prefs->FragmentMass(i, 50.0 + 20.0 * i);
      prefs->FragmentCE(i, 20.0 + i);
    }
    prefs->StarterMethod(methods + "starter.dam");
    prefs->NewMethod("Run");
    prefs->MaxMRM(300);
  }

  /// A transformations file of `used` offsets 1.0, 1.1, ...: about 10 transitions each.
  void transformations(int used) {
    std::ofstream out(BaseFolder() + kTransformationsFileName, std::ios::binary);
    out << "      \tUse ?\tGain/Loss\tFormula\tMass Offset\tName\r\n";
    for (int k = 0; k < used; ++k)
      out << k + 1 << "\t1\t1\tX\t" << platform::formatFixed(1.0 + 0.1 * k, 3) << "\tT" << k + 1 << "\r\n";
  }

  /// The methods of a run with this dwell time, by path.
  std::map<std::string, std::string> run(double dwell) {
    prefs->DwellTime(dwell);
    MVelmoraProcessing p(prefs);
    p.GetAndProcess();
    std::map<std::string, std::string> out;
    for (const auto& path : p.WrittenMethods()) out[path] = platform::readWholeFile(path);
    return out;
  }

  test::ScopedVelmoraHome home;
  std::string methods;
  std::shared_ptr<MProcPrefs> prefs;
};

/// Kills its own process when method `at` of the run is prepared: before anything is renamed.
struct KilledWhilePreparing final : GenerationProgress {
  int64_t at = 0;
  void methodPrepared(int64_t done, int64_t) override {
    if (done == at) ::kill(::getpid(), SIGKILL);
  }
  void methodSaved(const std::string&, int32_t, int64_t, int64_t) override {}
};

// The rounds take turns: killed by itself while it prepares one of its methods (every file stays
// old), killed as soon as the first method is renamed, in the middle of the commit (after the next
// save in the folder, any file, every file is new), and killed at a random point from the start to
// a little past the end (every file old or new, and after the next save all old or all new).
TEST_F(DurableRun, AKilledRunLeavesEveryFileWholeAndOldOrNew) {
  transformations(300);  // 3,005 transitions
  prefs->MaxMRM(60);     // 51 methods
  const auto before = run(10);
  const auto started = Clock::now();
  const auto after = run(20);
  const auto full = Clock::now() - started;
  ASSERT_EQ(before.size(), 51u);
  ASSERT_EQ(after.size(), before.size());
  const std::string first = methods + "Run.dam";
  ASSERT_EQ(before.count(first), 1u);

  enum class Kill { WhilePreparing, AfterTheFirstRename, AtRandom };
  std::mt19937 rng(2024);
  int killedPartWay = 0, sawOld = 0, sawNew = 0, mixed = 0;
  // 25 rounds, or fewer (at least 9) when a slow build has used its few seconds.
  constexpr int kRounds = 25, kFewestRounds = 9;
  constexpr auto kEnough = std::chrono::seconds(3);
  const auto begun = Clock::now();
  int round = 0;
  for (; round < kRounds && (round < kFewestRounds || Clock::now() - begun < kEnough); ++round) {
    const auto kill = static_cast<Kill>(round % 3);
    for (const auto& entry : fs::directory_iterator(methods))
      if (entry.path().filename().string()[0] == '.') fs::remove(entry.path());  // temporaries of a killed run
    for (const auto& [path, bytes] : before) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    prefs->DwellTime(20);
    KilledWhilePreparing preparing;
    preparing.at = 1 + (round * 7) % static_cast<int64_t>(before.size());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        MVelmoraProcessing p(prefs);
        if (kill == Kill::WhilePreparing) p.SetProgress(&preparing);
        p.GetAndProcess();
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    if (kill == Kill::AfterTheFirstRename) {
      // Renamed: the first method's name reaches another file.
      struct stat old {};
      ASSERT_EQ(::stat(first.c_str(), &old), 0);
      for (struct stat now {}; ::waitpid(child, nullptr, WNOHANG) == 0;)
        if (::stat(first.c_str(), &now) == 0 && now.st_ino != old.st_ino) break;
    } else if (kill == Kill::AtRandom) {
      // Anywhere from the start to a little past the end of a whole run.
      std::uniform_int_distribution<long> at(0, std::chrono::duration_cast<std::chrono::microseconds>(full).count() * 6 / 5);
      std::this_thread::sleep_for(std::chrono::microseconds(at(rng)));
    }
    if (kill != Kill::WhilePreparing) ::kill(child, SIGKILL);
    int status = 0;
    const pid_t waited = ::waitpid(child, &status, 0);
    if (waited == child && WIFSIGNALED(status)) {
      ++killedPartWay;
    } else if (waited == child) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    }
    if (kill == Kill::WhilePreparing) {
      ASSERT_EQ(waited, child);
      EXPECT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the run was not stopped at method " << preparing.at;
    }
    int oldBefore = 0;
    for (const auto& [path, old] : before) oldBefore += platform::readWholeFile(path) == old ? 1 : 0;
    if (oldBefore > 0 && oldBefore < static_cast<int>(before.size())) ++mixed;
    if (kill == Kill::WhilePreparing) {
      EXPECT_EQ(oldBefore, static_cast<int>(before.size())) << "round " << round << ": a method was placed before the commit";
    }
    // The next save in the folder completes a commit cut short.
    platform::replaceFileAtomically(methods + "next.txt", "next");
    int oldAfter = 0;
    for (const auto& [path, old] : before) {
      const std::string bytes = platform::readWholeFile(path);
      EXPECT_NO_THROW(host::sim::parseMethod(bytes, path)) << "round " << round << ": " << path;
      const bool isOld = bytes == old, isNew = bytes == after.at(path);
      EXPECT_TRUE(isOld || isNew) << "round " << round << ": " << path << " is neither";
      sawOld += isOld ? 1 : 0;
      sawNew += isNew ? 1 : 0;
      oldAfter += isOld ? 1 : 0;
    }
    EXPECT_TRUE(oldAfter == 0 || oldAfter == static_cast<int>(before.size()))
        << "round " << round << ": " << oldAfter << " of " << before.size() << " methods old";
    if (kill == Kill::WhilePreparing) {
      EXPECT_EQ(oldAfter, static_cast<int>(before.size())) << "round " << round;
    } else if (kill == Kill::AfterTheFirstRename) {
      EXPECT_EQ(oldAfter, 0) << "round " << round << ": the commit begun was not completed";
    }
  }
  RecordProperty("rounds", round);
  RecordProperty("killed part way", killedPartWay);
  RecordProperty("files old", sawOld);
  RecordProperty("files new", sawNew);
  RecordProperty("mixed before the next save", mixed);
}

TEST_F(DurableRun, AFailedRunPutsTheMethodsSavedBeforeTheFailure) {
  transformations(0);
  prefs->MaxMRM(1);
  prefs->FragmentCE(3, 500);  // the fourth method's CE is out of range
  prefs->DwellTime(5);
  MVelmoraProcessing p(prefs);
  try {
    p.GetAndProcess();
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 1);
  }
  ASSERT_EQ(p.WrittenMethods().size(), 3u);
  for (const char* name : {"Run.dam", "Run 2.dam", "Run 3.dam"})
    EXPECT_NO_THROW(host::sim::loadMethodFile(methods + name)) << name;
  EXPECT_FALSE(fs::exists(methods + "Run 4.dam"));
  for (const auto& entry : fs::directory_iterator(methods))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// The real commit failing: a folder takes the place of the second method after every method is
// held and before the commit. The first method, placed, is taken back: none is told as saved,
// listed as written or recorded as the host's last run, and no method file is left.
TEST_F(DurableRun, ACommitThatFailsNamesOnlyTheMethodsItPlaced) {
  transformations(0);
  prefs->MaxMRM(1);  // five fragments: five methods
  prefs->DwellTime(5);
  const auto app = host::sim::makeApplication();
  platform::com::RunningRegistration running(host::kHostApplicationProgId, app);
  struct Blocking final : GenerationProgress {
    std::string blocked;
    std::vector<std::string> saved;
    void methodPrepared(int64_t done, int64_t total) override {
      if (done == total) fs::create_directory(blocked);
    }
    void methodSaved(const std::string& path, int32_t, int64_t, int64_t) override { saved.push_back(path); }
  } progress;
  progress.blocked = methods + "Run 2.dam";
  MVelmoraProcessing p(prefs);
  p.SetProgress(&progress);
  try {
    p.GetAndProcess();
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_NE(e.description().find("Run 2.dam"), std::string::npos) << e.description();
  }
  EXPECT_TRUE(progress.saved.empty());
  EXPECT_TRUE(p.WrittenMethods().empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<host::sim::Application>(app)->LastRunMethods().empty());
  EXPECT_FALSE(fs::exists(methods + "Run.dam"));
  EXPECT_FALSE(fs::exists(methods + "Run 3.dam"));
  for (const auto& entry : fs::directory_iterator(methods))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace
}  // namespace orvalis
