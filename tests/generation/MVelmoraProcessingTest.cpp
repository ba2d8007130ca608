#include "generation/MVelmoraProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GenerationFixture.h"
#include "platform/Error.h"
#include "platform/LocaleNumbers.h"

namespace {

using orvalis::MVelmoraProcessing;

// Instances from make() share the fixture's prefs, so a preference set after make() still counts
// for a later BuildTransitionList; MissingTransformationsFileGivesNoOffsets relies on that.
class ProcessingTest : public gentest::GenerationFixture {
 protected:
  std::unique_ptr<MVelmoraProcessing> make() { return std::make_unique<MVelmoraProcessing>(prefs); }

  /// Runs GetAndProcess and returns the failure it raised.
  platform::Error runFailing(MVelmoraProcessing& p) {
    // Only platform::Error is caught; another exception type leaves the helper and fails the test
    // through gtest.
    try {
      p.GetAndProcess();
    } catch (const platform::Error& e) {
      return e;
    }
    ADD_FAILURE() << "GetAndProcess did not fail";
    // ADD_FAILURE does not stop the test, so callers still get an error to look at. Its number 0
    // matches no failure they expect, and the checks after the call fail too.
    return platform::Error(0, "");
  }

  /// One fragment, only common fragments, `offsets` used rows of 1.0, 2.0, ...: 1 + offsets transitions.
  void setUpTransitions(int offsets, double fragmentCe = 20) {
    // Whole-number offsets differ at one decimal, so none is dropped as a repeat. With common
    // neutral losses off, each offset adds a single transition: offsets = 2 with the parent at 300
    // gives 300/100, 301/100 and 302/100. With offsets = 0 the file has no rows and only 300/100
    // is left.
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= offsets; ++i) rows.push_back(used(std::to_string(i) + ".000"));
    writeTransformations(rows);
    // Only slot 0 is set here. A mass left in slot 1 by the caller would add transitions of its
    // own, so callers that use slot 1 set it after this call or clear it.
    prefs->FragmentMass(0, 100);
    prefs->FragmentCE(0, fragmentCe);
    prefs->IncludeCommonNL(false);
  }
};

TEST_F(ProcessingTest, MrmMethodsSplitByMaximum) {
  struct Case {
    int transitions, max;
    std::vector<int> counts;
  };
  const std::vector<Case> cases = {{10, 5, {5, 5}}, {11, 5, {5, 5, 1}}, {3, 5, {3}}, {4, 1, {1, 1, 1, 1}}, {300, 300, {300}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transitions << "/" << c.max);
    setUpTransitions(c.transitions - 1);
    prefs->MaxMRM(c.max);
    app->service->disk = {};
    kit->progress.clear();
    auto p = make();
    p->GetAndProcess();
    ASSERT_EQ(p->Planned().transitions.size(), static_cast<std::size_t>(c.transitions));
    ASSERT_EQ(app->service->disk.saves.size(), c.counts.size());
    EXPECT_EQ(p->WrittenCounts(), std::vector<int32_t>(c.counts.begin(), c.counts.end()));
    std::size_t next = 0;
    for (std::size_t j = 0; j < c.counts.size(); ++j) {
      const auto& [path, saved] = app->service->disk.saves[j];
      EXPECT_EQ(path, methodFolder() + "New" + (j == 0 ? "" : " " + std::to_string(j + 1)) + ".dam");
      EXPECT_EQ(p->WrittenMethods()[j], path);
      ASSERT_EQ(saved.ranges.size(), static_cast<std::size_t>(c.counts[j]));
      for (const auto& r : saved.ranges) {
        const auto& t = p->Planned().transitions[next++];
        EXPECT_EQ(r.q1, t.Q1);
        EXPECT_EQ(r.q3, t.Q3);
        EXPECT_EQ(r.middle, 0);
        EXPECT_EQ(r.dwell, 25);
        EXPECT_EQ(r.ceStart, 20);
        EXPECT_EQ(r.ceStop, 20);
      }
      EXPECT_EQ(kit->progress.at(j).done, static_cast<int>(j + 1));
      EXPECT_EQ(kit->progress.at(j).total, static_cast<int>(c.counts.size()));
    }
    EXPECT_EQ(next, p->Planned().transitions.size());
  }
  EXPECT_GT(kit->pumps, 0);
}

TEST_F(ProcessingTest, OnlyFirstPeriodWithRoundedDuration) {
  // A half goes to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4; rounding halves up
  // would give 3 for the first.
  for (const auto& [duration, rounded] : std::vector<std::pair<double, double>>{{2.5, 2}, {3.5, 4}, {7.4, 7}}) {
    SCOPED_TRACE(duration);
    // Three periods in the starter, of which the saved method must keep one.
    app->service->files[prefs->StarterMethod()] = fake::StarterSpec{.duration = duration, .periods = 3};
    app->service->disk = {};
    prefs->FragmentMass(0, 100);
    prefs->FragmentCE(0, 20);
    make()->GetAndProcess();
    const auto saved = app->service->disk.at(methodFolder() + "New.dam");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->periodCount, 1);
    EXPECT_EQ(saved->durations, std::vector<double>{rounded});
  }
}

TEST_F(ProcessingTest, StarterWithoutFolderSavesBareNames) {
  // The new method goes into the folder of the starter. A starter without a folder leaves nothing
  // to put before the name.
  prefs->StarterMethod("starter.dam");
  app->service->files["starter.dam"] = fake::StarterSpec{};
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 20);
  auto p = make();
  p->GetAndProcess();
  EXPECT_EQ(p->WrittenMethods(), std::vector<std::string>{"New.dam"});
}

TEST_F(ProcessingTest, CeLimits) {
  struct Case {
    double ce;
    int number;  // 0: accepted
    std::string message;
  };
  const std::string limits = ":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0.";
  // Both limits are themselves allowed. NaN is false in each comparison, so a check of the form
  // "below min or above max" would let it through; it must be refused as well. 1e39 is beyond the
  // largest float, about 3.4e38, and fails with its own number, not as a limits failure.
  const std::vector<Case> cases = {
      {5, 0, ""},
      {130, 0, ""},
      {4.99, 1, limits},
      {130.01, 1, limits},
      {std::numeric_limits<double>::quiet_NaN(), 1, limits},
      {1e39, 6, ""},
      {-1e39, 6, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ce);
    app->service->disk = {};
    prefs->FragmentMass(0, 100);
    prefs->FragmentCE(0, c.ce);
    auto p = make();
    if (c.number == 0) {
      p->GetAndProcess();
      const auto saved = app->service->disk.at(methodFolder() + "New.dam");
      ASSERT_TRUE(saved);
      // The saved range holds the CE as a float, so the expected value is narrowed in the same way
      // before comparing.
      EXPECT_EQ(saved->ranges.at(0).ceStart, static_cast<float>(c.ce));
      continue;
    }
    const auto e = runFailing(*p);
    EXPECT_EQ(e.number(), c.number);
    // An empty message in the table means that only the number is checked.
    if (!c.message.empty()) {
      EXPECT_EQ(e.description(), c.message);
    }
    EXPECT_TRUE(app->service->disk.saves.empty());
  }
}

// The trial run goes through every step and check of the run on the opened starter and saves
// nothing: a CE beyond the host's limits fails there exactly as in the run.
TEST_F(ProcessingTest, TrialRunChecksAsTheRunAndSavesNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int number;  // 0: passes
    std::string description;
  };
  // The lambdas hold references and run later, from inside the loop, after the preferences and the
  // starter have been put back.
  const std::vector<Case> cases = {
      {"CE above the limits", [&] { prefs->FragmentCE(1, 140); }, 1,
       ":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0."},
      {"not MRM", [&] { app->service->files[prefs->StarterMethod()].scanType = 0; }, 444,
       ":GetAndProcess   The first experiment in the starter method must be an MRM experiment."},
      {"starter missing", [&] { app->service->files.clear(); }, platform::number(platform::Failure::FileNotFound), ""},
      {"name of the starter", [&] { prefs->NewMethod("starter"); }, 5,
       ":GetAndProcess   The new method would replace the starter method. Please choose another new method name."},
      {"within the limits", [] {}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset comes before arrange() so that the case changes a known state; the case before may
    // have removed the starter, altered its scan type or renamed the new method.
    app->service->files[prefs->StarterMethod()] = fake::StarterSpec{};
    app->service->disk = {};
    kit->progress.clear();
    setUpTransitions(2);  // three transitions of fragment 1 ...
    prefs->FragmentMass(1, 120);  // ... and three of fragment 2: two methods at a maximum of 5
    prefs->FragmentCE(1, 30);
    prefs->MaxMRM(5);
    prefs->NewMethod("New");
    c.arrange();
    auto trial = make();
    // This text remains if TrialRun does not throw, so a missing failure is readable in the test's
    // output.
    std::string description = "(no failure)";
    int number = 0;
    try {
      trial->TrialRun();
    } catch (const platform::Error& e) {
      number = e.number();
      description = e.description();
    }
    EXPECT_EQ(number, c.number);
    if (c.number != 0 && !c.description.empty()) {
      EXPECT_EQ(description, c.description);
    }
    EXPECT_TRUE(app->service->disk.saves.empty());
    // A trial is silent: the progress display hears nothing, even when all the steps pass.
    EXPECT_TRUE(kit->progress.empty());
    if (c.number != 0) continue;
    // After a trial these lists name what a run would write, though the disk is empty. Six
    // transitions at 5 a method make 5 and 1.
    EXPECT_EQ(trial->WrittenMethods(), (std::vector<std::string>{methodFolder() + "New.dam", methodFolder() + "New 2.dam"}));
    EXPECT_EQ(trial->WrittenCounts(), (std::vector<int32_t>{5, 1}));
    // The run itself then writes just that.
    auto real = make();
    // A second instance with the same preferences does the real run, so the trial's forecast is
    // compared with actual saves.
    real->GetAndProcess();
    EXPECT_EQ(real->WrittenMethods(), trial->WrittenMethods());
    EXPECT_EQ(real->WrittenCounts(), trial->WrittenCounts());
  }
}

TEST_F(ProcessingTest, LimitsShownWithOneDecimal) {
  // 2.25 is exact in binary, so it is a true tie, and it shows as 2.3; rounding to even would show
  // 2.2. 99.96 carries over to 100.0.
  app->service->files[prefs->StarterMethod()] = fake::StarterSpec{.ceMin = 2.25f, .ceMax = 99.96f};
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 1);
  auto p = make();
  EXPECT_EQ(runFailing(*p).description(), ":GetAndProcess   Invalid CE value, min = 2.3, max = 100.0.");
}

TEST_F(ProcessingTest, FailureStopsTheRunAndKeepsEarlierMethods) {
  // Two fragments, one method each; the second fragment's CE is out of range.
  prefs->MaxMRM(1);
  // There is no transformations file, so each fragment gives one transition, and a maximum of 1
  // puts each in its own method. The first is saved before the second one's CE of 200 is checked
  // against 130.
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 20);
  prefs->FragmentMass(1, 120);
  prefs->FragmentCE(1, 200);
  auto p = make();
  EXPECT_EQ(runFailing(*p).number(), 1);
  ASSERT_EQ(app->service->disk.saves.size(), 1u);
  EXPECT_EQ(app->service->disk.saves[0].first, methodFolder() + "New.dam");

  // A save that fails is reported with the prefix; the ones before stay.
  prefs->FragmentCE(1, 30);
  app->service->disk = {};
  // Set after the disk is replaced, because the faults are part of the disk and go with it.
  app->service->disk.faults.failSaveNumber = 2;
  auto q = make();
  const auto e = runFailing(*q);
  EXPECT_EQ(e.number(), platform::number(platform::Failure::PermissionDenied));
  // Searching backwards from position 0 can only match at the start, so this tests that the text
  // begins with the prefix.
  EXPECT_EQ(e.description().rfind(":GetAndProcess   ", 0), 0u);
  EXPECT_EQ(app->service->disk.saves.size(), 1u);
}

TEST_F(ProcessingTest, HostFailuresCarryThePrefix) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int number;
    std::string description;
  };
  // A list without transitions is a failure, not an empty method. The duration of 3e9 exceeds
  // 2147483647, the largest signed 32-bit value. Where the description is left empty, only the
  // number and the prefix are checked.
  const std::vector<Case> cases = {
      {"not MRM", [&] { app->service->files[prefs->StarterMethod()].scanType = 0; }, 444,
       ":GetAndProcess   The first experiment in the starter method must be an MRM experiment."},
      {"starter missing", [&] { app->service->files.clear(); }, platform::number(platform::Failure::FileNotFound), ""},
      {"no MS method", [&] { app->service->files[prefs->StarterMethod()].msMethod = false; }, platform::number(platform::Failure::OutOfRange), ""},
      {"no transition", [&] { prefs->FragmentMass(0, 0); }, platform::number(platform::Failure::OutOfRange), ""},
      {"duration beyond 32 bits", [&] { app->service->files[prefs->StarterMethod()].duration = 3e9; }, platform::number(platform::Failure::Overflow), ""},
      {"name with a folder", [&] { prefs->NewMethod("../escape"); }, 5,
       ":GetAndProcess   The new method name must not contain a path separator or be '.' or '..'."},
      // Also without the launch check, nothing is saved over the starter, numbered names included.
      {"name of the starter", [&] { prefs->NewMethod("starter"); }, 5,
       ":GetAndProcess   The new method would replace the starter method. Please choose another new method name."},
      {"numbered name of the starter",
       [&] {
         // Two fragments at a maximum of 1 need "New.dam" and "New 2.dam", and the second is the
         // starter here. The loop expects an empty disk, so the names of all methods have to be
         // checked before the first is saved.
         prefs->StarterMethod(methodFolder() + "New 2.dam");
         app->service->files[prefs->StarterMethod()] = fake::StarterSpec{};
         prefs->FragmentMass(1, 120);
         prefs->FragmentCE(1, 20);
         prefs->MaxMRM(1);
       },
       5, ":GetAndProcess   The new method would replace the starter method. Please choose another new method name."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case moves the starter and others change the files, so each case starts from the
    // same starter path and a default starter.
    prefs->StarterMethod(methodFolder() + "starter.dam");
    app->service->files[prefs->StarterMethod()] = fake::StarterSpec{};
    app->service->disk = {};
    prefs->FragmentMass(0, 100);
    prefs->FragmentCE(0, 20);
    // Mass 0 empties the slot again, so that one fragment and one transition remain.
    prefs->FragmentMass(1, 0);
    prefs->MaxMRM(300);
    prefs->NewMethod("New");
    c.arrange();
    auto p = make();
    const auto e = runFailing(*p);
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.description().rfind(":GetAndProcess   ", 0), 0u) << e.description();
    if (!c.description.empty()) {
      EXPECT_EQ(e.description(), c.description);
    }
    EXPECT_TRUE(app->service->disk.saves.empty());
  }
}

/// What a GenerationProgress heard, with the number of methods saved at that moment.
struct HeardMethod {
  std::string path;
  // The number of transitions in the method, or of inclusion entries in an inclusion list run.
  int32_t count;
  // done counts from 1 and includes the method being told of, so the last call has done equal to
  // total.
  int64_t done, total;
  // Shows the order of events: a call made before the save it reports would carry a number one too
  // low.
  std::size_t savedSoFar;
  bool operator==(const HeardMethod&) const = default;
};

/// A method built (methodPrepared), with the number of methods saved at that moment.
struct HeardBuilt {
  int64_t done, total;
  std::size_t savedSoFar;
  bool operator==(const HeardBuilt&) const = default;
};

// Lets gtest print readable values when vectors of these structs differ.
std::ostream& operator<<(std::ostream& out, const HeardMethod& h) {
  return out << "{" << h.path << ", " << h.count << ", " << h.done << " of " << h.total << ", " << h.savedSoFar
             << " saved}";
}
std::ostream& operator<<(std::ostream& out, const HeardBuilt& b) {
  return out << "{" << b.done << " of " << b.total << ", " << b.savedSoFar << " saved}";
}

// Keeps a reference to the disk, not a copy, so each call sees the saves made up to then.
// Assigning an empty disk to the same object is seen too, but a replaced service needs a new
// recorder.
struct RecordingProgress final : orvalis::GenerationProgress {
  explicit RecordingProgress(const fake::Disk& watched) : disk(watched) {}
  void methodPrepared(int64_t done, int64_t total) override { built.push_back({done, total, disk.saves.size()}); }
  void methodSaved(const std::string& path, int32_t count, int64_t done, int64_t total) override {
    heard.push_back({path, count, done, total, disk.saves.size()});
  }
  const fake::Disk& disk;
  std::vector<HeardBuilt> built;
  std::vector<HeardMethod> heard;
};

TEST_F(ProcessingTest, ProgressHearsOfEachMethodAsItIsSaved) {
  setUpTransitions(10);  // 11 transitions, 5 a method
  prefs->MaxMRM(5);
  RecordingProgress progress(app->service->disk);
  auto p = make();
  // Handed over as a pointer, so the recorder has to outlive the run.
  p->SetProgress(&progress);
  p->GetAndProcess();
  const std::string folder = methodFolder();
  // The last number rises with each entry: every method is reported after its own save and before
  // the next one.
  EXPECT_EQ(progress.heard, (std::vector<HeardMethod>{{folder + "New.dam", 5, 1, 3, 1},
                                                      {folder + "New 2.dam", 5, 2, 3, 2},
                                                      {folder + "New 3.dam", 1, 3, 3, 3}}));

  // A run that fails part way has told of the methods saved before the failure, no more.
  setUpTransitions(10, 200);
  // All transitions now have a CE of 200, so the first method already fails and nothing is heard.
  app->service->disk = {};
  RecordingProgress failing(app->service->disk);
  auto q = make();
  q->SetProgress(&failing);
  (void)runFailing(*q);
  EXPECT_TRUE(failing.heard.empty());
  // The second fragment brings eleven more transitions, and a maximum of 11 keeps each fragment in
  // its own method. Only the second method has the bad CE, so one of two is saved and told.
  prefs->FragmentMass(1, 120);
  prefs->FragmentCE(1, 200);
  prefs->FragmentCE(0, 20);
  prefs->MaxMRM(11);
  app->service->disk = {};
  auto r = make();
  r->SetProgress(&failing);
  (void)runFailing(*r);
  EXPECT_EQ(failing.heard, (std::vector<HeardMethod>{{folder + "New.dam", 11, 1, 2, 1}}));
}

// A host that holds saves for one commit: each method is told as built while nothing is on the
// disk, and as saved only once the commit has put it in place; a commit that fails part way
// tells of the methods before the failure, and only they count as written.
TEST_F(ProcessingTest, HeldSavesAreToldAsSavedOnlyOnceInPlace) {
  const std::string folder = methodFolder();
  struct Case {
    const char* name;
    bool failingFragment;  // a second fragment whose CE is out of range: the run fails building method 2
    int max;
    // How many files the commit puts in place before it fails; -1 lets it place all of them.
    int commitPlaces;      // Faults::commitPlaces
    std::vector<HeardBuilt> built;
    std::vector<HeardMethod> saved;
  };
  // The zeros say that nothing was on the disk when each of the three methods was built.
  const std::vector<HeardBuilt> three = {{1, 3, 0}, {2, 3, 0}, {3, 3, 0}};
  // After a full commit each report finds 3 saves, because the telling starts once all files are
  // in place. In the last case 22 transitions at 11 a method need two methods; the second fails
  // while it is built, yet the first is still committed, told and counted as written.
  const std::vector<Case> cases = {
      {"commit places all", false, 5, -1, three,
       {{folder + "New.dam", 5, 1, 3, 3}, {folder + "New 2.dam", 5, 2, 3, 3}, {folder + "New 3.dam", 1, 3, 3, 3}}},
      {"commit fails at the second file", false, 5, 1, three, {{folder + "New.dam", 5, 1, 3, 1}}},
      {"commit fails at the first file", false, 5, 0, three, {}},
      {"run fails, the method before is committed", true, 11, -1, {{1, 2, 0}}, {{folder + "New.dam", 11, 1, 2, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setUpTransitions(10);  // 11 transitions of the first fragment
    // Mass 0 leaves the slot empty, so the CE of 200 set next matters only in the failing case.
    prefs->FragmentMass(1, c.failingFragment ? 120 : 0);
    prefs->FragmentCE(1, 200);
    prefs->MaxMRM(c.max);
    auto batching = std::make_shared<fake::BatchingMethodService>();
    // The new service starts without files, so it takes over the fixture's starter.
    batching->files = app->service->files;
    batching->disk.faults.commitPlaces = c.commitPlaces;
    app->service = batching;
    // Must watch the disk of the new service, the one this run saves to.
    RecordingProgress progress(batching->disk);
    auto p = make();
    p->SetProgress(&progress);
    if (c.failingFragment || c.commitPlaces >= 0)
      (void)runFailing(*p);
    else
      p->GetAndProcess();
    EXPECT_EQ(progress.built, c.built);
    EXPECT_EQ(progress.heard, c.saved);
    std::vector<std::string> written;
    for (const auto& h : c.saved) written.push_back(h.path);
    EXPECT_EQ(p->WrittenMethods(), written);
    EXPECT_EQ(batching->disk.saves.size(), c.saved.size());
  }
}

// Scan type 0 makes an MRM run fail with 444; an inclusion list run must accept it. The half in
// 4.5 and the second period show the rounding and the cut to one period here too.
const fake::StarterSpec kIdaStarter{.duration = 4.5, .periods = 2, .scanType = 0, .idaFace = true};

class IdaTest : public ProcessingTest {
 protected:
  void SetUp() override {
    // Runs first because the lines below use the prefs and the app that the base fixture provides.
    ProcessingTest::SetUp();
    prefs->BuildInclusionList(true);
    app->service->files[prefs->StarterMethod()] = kIdaStarter;
  }
};

TEST_F(IdaTest, OneMethodWithEveryQ1) {
  writeTransformations({used("16.000"), used("32.000")});
  auto p = make();
  p->GetAndProcess();
  ASSERT_EQ(app->service->disk.saves.size(), 1u);
  const auto& [path, saved] = app->service->disk.saves[0];
  EXPECT_EQ(path, methodFolder() + "New.dam");
  EXPECT_EQ(saved.periodCount, 1);
  std::vector<double> masses;
  for (const auto& e : saved.inclusion) {
    masses.push_back(e.mass);
    EXPECT_EQ(e.a, 1);
    EXPECT_EQ(e.b, 0);
    EXPECT_EQ(e.c, 0);
  }
  // 316 and 332 appear twice, once for each entry of their offset. Pairs are distinct by Q1 and Q3
  // together, and the inclusion list is not thinned out by Q1 afterwards.
  EXPECT_EQ(masses, (std::vector<double>{300, 316, 316, 332, 332}));
  // The duration is set again after each of the five entries, and 4.5 rounds to the even 4.
  EXPECT_EQ(saved.durations, std::vector<double>(5, 4.0));
  ASSERT_EQ(saved.criteria.count(123), 1u);
  EXPECT_EQ(saved.criteria.at(123), platform::Variant(int16_t{1}));
  EXPECT_EQ(p->WrittenCounts(), std::vector<int32_t>{5});
}

TEST_F(IdaTest, ProgressHearsOfTheOneMethod) {
  writeTransformations({used("16.000"), used("32.000")});
  RecordingProgress progress(app->service->disk);
  auto p = make();
  p->SetProgress(&progress);
  p->GetAndProcess();
  // An inclusion list run saves one method, so it is told as 1 of 1.
  EXPECT_EQ(progress.heard, (std::vector<HeardMethod>{{methodFolder() + "New.dam", 5, 1, 1, 1}}));
}

TEST_F(IdaTest, RefusedEntriesAreSkippedAndCriterionOnlyWithCriteria) {
  writeTransformations({used("16.000")});
  app->service->files[prefs->StarterMethod()].hasCriteria = 0;
  // Both entries of the offset have Q1 316, so two of the three offered are refused. The run goes
  // on regardless and saves the one that is left.
  app->service->disk.faults.refusedInclusion = {316};
  auto p = make();
  p->GetAndProcess();
  const auto saved = app->service->disk.at(methodFolder() + "New.dam");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->inclusion.size(), 1u);
  EXPECT_EQ(p->WrittenCounts(), std::vector<int32_t>{1});  // what the method holds, not what was offered
  EXPECT_EQ(saved->inclusion[0].mass, 300);
  EXPECT_EQ(saved->durations.size(), 3u);  // set after every entry, refused ones included
  EXPECT_TRUE(saved->criteria.empty());
}

TEST_F(IdaTest, FailuresAreReported) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int number;
  };
  const std::vector<Case> cases = {
      {"save fails", [&] { app->service->disk.faults.failSaveNumber = 1; }, platform::number(platform::Failure::PermissionDenied)},
      {"no IDA face", [&] { app->service->files[prefs->StarterMethod()].idaFace = false; }, platform::number(platform::Failure::NoInterface)},
      {"no inclusion face", [&] { app->service->files[prefs->StarterMethod()].inclusionFace = false; }, platform::number(platform::Failure::NoInterface)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two of the cases take a face away from the starter, so it is put back each time; the new
    // disk also clears the save fault.
    app->service->files[prefs->StarterMethod()] = kIdaStarter;
    app->service->disk = {};
    c.arrange();
    auto p = make();
    const auto e = runFailing(*p);
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.description().rfind(":GetAndProcess   ", 0), 0u);
    EXPECT_TRUE(app->service->disk.saves.empty());
    // A method whose save failed is not listed as written.
    EXPECT_TRUE(p->WrittenMethods().empty());
  }
}

TEST_F(ProcessingTest, IsIdaMethodNeverFails) {
  struct Case {
    const char* name;
    std::function<void(fake::StarterSpec&)> arrange;
    bool expected;
  };
  // The answer is true only if the starter has the IDA face, a criteria flag other than 0, the
  // inclusion face, an MS method and at least one period. Each case lacks one of these and must
  // give false instead of an exception.
  const std::vector<Case> cases = {
      {"IDA", [](auto& s) { s.idaFace = true; }, true},
      {"MRM without IDA face", [](auto&) {}, false},
      {"criteria flag 0", [](auto& s) { s.idaFace = true; s.hasCriteria = 0; }, false},
      {"criteria without inclusion face", [](auto& s) { s.idaFace = true; s.inclusionFace = false; }, false},
      {"no MS method", [](auto& s) { s.idaFace = true; s.msMethod = false; }, false},
      {"no period", [](auto& s) { s.idaFace = true; s.periods = 0; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::StarterSpec spec;
    c.arrange(spec);
    app->service->files[prefs->StarterMethod()] = spec;
    std::string other = "/somewhere/else.dam";  // the preference decides, not the argument
    EXPECT_EQ(make()->IsIDAMethod2(other), c.expected);
  }
  // A starter that cannot be opened also answers false.
  app->service->files.clear();
  std::string name = prefs->StarterMethod();
  EXPECT_FALSE(make()->IsIDAMethod2(name));
}

TEST_F(ProcessingTest, ConnectsToTheRunningHostFirst) {
  // The two hosts hold different starters under the same path, so the answer shows which host was
  // asked.
  auto running = std::make_shared<fake::Application>();
  running->service->files[prefs->StarterMethod()] = fake::StarterSpec{.idaFace = true};
  std::string name = prefs->StarterMethod();
  {
    platform::com::RunningRegistration reg(host::kHostApplicationProgId, running);
    EXPECT_TRUE(make()->IsIDAMethod2(name));
    // The fixture's own host was not touched while another one was registered as running.
    EXPECT_EQ(app->service->opens, 0);
  }
  // The registration ended with the block above, so this instance falls back to the registered
  // class.
  EXPECT_FALSE(make()->IsIDAMethod2(name));  // a new instance: the fake's MRM starter
  EXPECT_EQ(app->service->opens, 1);

  // With no running host and no class to create one from, the constructor itself must fail.
  platform::com::unregisterClass(host::kHostApplicationProgId);
  try {
    make();
    ADD_FAILURE() << "construction without a host succeeded";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::number(platform::Failure::CannotCreateObject));
  }
}

}  // namespace
