// The host objects as the plug-in drives them: through the component model and the faces of
// src/host/*.h, on starter methods written to a temporary data folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "support/TempFolder.h"
#include "host/HostApplication.h"
#include "host/HostSaveBatch.h"
#include "host/sim/Application.h"
#include "host/sim/Components.h"
#include "host/sim/MethodFile.h"
#include "host/sim/StarterMethod.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"

namespace host::sim {
namespace {

using platform::com::queryFace;

int failureNumber(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

constexpr int kOutOfRange = platform::number(platform::Failure::OutOfRange);
constexpr int kInvalidArgument = platform::number(platform::Failure::InvalidArgument);

class MethodObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    registerComponents();
    app = queryFace<host::HostApplication>(platform::com::createInstance(host::kHostApplicationProgId));
  }

  std::string starter(const std::string& name, StarterOptions options) {
    const std::string path = home.folder().file(name);
    createStarterMethod(path, options);
    return path;
  }

  std::shared_ptr<host::HostAcqMethod> open(const std::string& path) { return app->MethodService()->OpenMethod(path); }

  // The walk the plug-in makes to find the mass spectrometer's method.
  static std::shared_ptr<host::HostMsMethod> msMethod(host::HostAcqMethod& method) {
    method.ResetDeviceMethods();
    for (;;) {
      platform::com::ObjectPtr device;
      int32_t kind = -1, a = 0, b = 0;
      method.NextDeviceMethod(device, kind, a, b);
      if (kind == host::kDeviceKindMs) return queryFace<host::HostMsMethod>(device);
    }
  }

  test::ScopedVelmoraHome home;
  std::shared_ptr<host::HostApplication> app;
};

TEST_F(MethodObjects, ApplicationOffersOnlyTheMethodService) {
  EXPECT_NE(app->MethodService(), nullptr);
  try {
    app->GetProperty(3);
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), kErrNoSuchMember);
    EXPECT_NE(e.description().find("Object doesn't support this property or method"), std::string::npos);
  }
  // The program registers its own object as the running host.
  platform::com::RunningRegistration running(host::kHostApplicationProgId, makeApplication());
  EXPECT_NE(queryFace<host::HostApplication>(platform::com::getRunning(host::kHostApplicationProgId))->MethodService(),
            nullptr);
}

TEST_F(MethodObjects, LastRunMethodsAreTheSavesOfTheMethodOpenedLastThatSaved) {
  auto& service = dynamic_cast<MethodService&>(*app->MethodService());
  const std::string starterPath = starter("s.dam", {});
  EXPECT_TRUE(service.LastRunMethods().empty());
  // One run opens its starter once and saves every method from it; saving one name twice lists it once.
  auto run1 = open(starterPath);
  run1->SaveAs(home.folder().file("a.dam"), true);
  run1->SaveAs(home.folder().file("a 2.dam"), true);
  run1->SaveAs(home.folder().file("a.dam"), true);
  EXPECT_EQ(service.LastRunMethods(), (std::vector<std::string>{home.folder().file("a.dam"), home.folder().file("a 2.dam")}));
  // A method opened but never saved (the IDA check) leaves the record alone; the next run replaces it.
  auto probe = open(starterPath);
  EXPECT_EQ(service.LastRunMethods().size(), 2u);
  auto run2 = open(starterPath);
  run2->SaveAs(home.folder().file("b.dam"), true);
  EXPECT_EQ(service.LastRunMethods(), (std::vector<std::string>{home.folder().file("b.dam")}));
  // A save that fails is not recorded.
  EXPECT_NE(failureNumber([&] { run2->SaveAs(home.folder().file("b.dam"), false); }), 0);
  EXPECT_NE(failureNumber([&] { run1->SaveAs(home.folder().file("no such folder/c.dam"), true); }), 0);
  EXPECT_EQ(service.LastRunMethods(), (std::vector<std::string>{home.folder().file("b.dam")}));
}

TEST_F(MethodObjects, DeviceMethodsWalkToTheMassSpectrometerAndThenRunOut) {
  auto method = open(starter("m.dam", {}));
  method->ResetDeviceMethods();
  platform::com::ObjectPtr device;
  int32_t kind = -1, a = 0, b = 0;
  method->NextDeviceMethod(device, kind, a, b);
  EXPECT_EQ(kind, kDeviceKindLcPump);
  EXPECT_EQ(failureNumber([&] { queryFace<host::HostMsMethod>(device); }), platform::number(platform::Failure::NoInterface));
  method->NextDeviceMethod(device, kind, a, b);
  EXPECT_EQ(kind, host::kDeviceKindMs);
  EXPECT_NE(queryFace<host::HostMsMethod>(device), nullptr);
  try {
    method->NextDeviceMethod(device, kind, a, b);
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), kOutOfRange);
    EXPECT_NE(e.description().find("no more device methods"), std::string::npos) << e.description();
  }
  // A reset starts the walk over.
  EXPECT_NE(msMethod(*method), nullptr);
}

TEST_F(MethodObjects, MrmRefillSavesWhatTheBuilderWrote) {
  auto method = open(starter("mrm.dam", {StarterScan::Mrm, 3, 7.5f, 5.0f, 130.0f}));
  EXPECT_DOUBLE_EQ(method->GetDuration(), 7.5);
  auto ms = msMethod(*method);
  ASSERT_EQ(ms->GetPeriodCount(), 3);
  auto period0 = ms->GetPeriod(0);
  for (int32_t k = ms->GetPeriodCount() - 1; k >= 1; --k) ms->DeletePeriod(k);
  EXPECT_EQ(ms->GetPeriodCount(), 1);
  EXPECT_EQ(failureNumber([&] { ms->GetPeriod(1); }), kOutOfRange);
  EXPECT_EQ(failureNumber([&] { ms->DeletePeriod(1); }), kOutOfRange);

  auto experiment = period0->GetExperiment(0);
  EXPECT_EQ(experiment->GetScanType(), host::kScanTypeMrm);
  EXPECT_EQ(failureNumber([&] { period0->GetExperiment(1); }), kOutOfRange);

  const std::string out1 = home.folder().file("New.dam");
  const std::string out2 = home.folder().file("New 2.dam");
  for (const auto& [path, count, q1] : {std::tuple{out1, 3, 300.0}, std::tuple{out2, 1, 500.0}}) {
    experiment->ClearMassRanges();
    for (int32_t i = 0; i < count; ++i) {
      int32_t index = i;
      auto range = experiment->GetMassRange(index);
      range->SetDwellTime(15.0);
      range->SetMasses(q1 + i, 0, 100.0 + i);
      int32_t found = -1;
      auto ce = range->GetParameterTable()->FindParameter("CE", found);
      EXPECT_EQ(found, 0);
      float lo = 0, hi = 0;
      ce->GetLimits(lo, hi);
      EXPECT_EQ(lo, 5.0f);
      EXPECT_EQ(hi, 130.0f);
      ce->SetStartValue(20.0f + static_cast<float>(i));
      ce->SetStopValue(20.0f + static_cast<float>(i));
    }
    int32_t beyond = count + 1;
    EXPECT_EQ(failureNumber([&] { experiment->GetMassRange(beyond); }), kOutOfRange);
    period0->SetDuration(8.0);
    method->SaveAs(path, true);
  }

  // Each file holds its own refill; the second save did not disturb the first.
  const auto first = loadMethodFile(out1);
  const auto& ms1 = dynamic_cast<const MsMethod&>(*first->devices.at(1));
  ASSERT_EQ(ms1.periods.size(), 1u);
  EXPECT_DOUBLE_EQ(ms1.periods[0]->duration, 8.0);
  const auto& ranges1 = ms1.periods[0]->experiments.at(0)->ranges;
  ASSERT_EQ(ranges1.size(), 3u);
  EXPECT_DOUBLE_EQ(ranges1[2]->q1, 302.0);
  EXPECT_DOUBLE_EQ(ranges1[2]->q3, 102.0);
  EXPECT_DOUBLE_EQ(ranges1[2]->middle, 0.0);
  EXPECT_DOUBLE_EQ(ranges1[2]->dwellTime, 15.0);
  EXPECT_EQ(ranges1[2]->table->parameters[0]->start, 22.0f);
  EXPECT_EQ(ranges1[2]->table->parameters[0]->stop, 22.0f);
  // Parameters besides CE come from the template unchanged.
  EXPECT_EQ(ranges1[2]->table->parameters.size(), 2u);
  const auto second = loadMethodFile(out2);
  const auto& ranges2 = dynamic_cast<const MsMethod&>(*second->devices.at(1)).periods[0]->experiments.at(0)->ranges;
  ASSERT_EQ(ranges2.size(), 1u);
  EXPECT_DOUBLE_EQ(ranges2[0]->q1, 500.0);
}

// Cleared ranges are refilled in place for speed: a new range must still read as a fresh copy of
// the template, and a range someone still holds must not change under them.
TEST_F(MethodObjects, NewRangesAfterAClearAreFreshTemplateCopies) {
  auto method = open(starter("m.dam", {}));
  auto experiment = msMethod(*method)->GetPeriod(0)->GetExperiment(0);
  auto ceOf = [](host::HostMassRange& r) {
    int32_t found = 0;
    return std::dynamic_pointer_cast<Parameter>(r.GetParameterTable()->FindParameter("CE", found));
  };
  const auto& templ = *dynamic_cast<Experiment&>(*experiment).templ;
  experiment->ClearMassRanges();
  std::shared_ptr<host::HostMassRange> held, heldCe;
  for (int32_t i = 0; i < 3; ++i) {
    int32_t index = i;
    auto r = experiment->GetMassRange(index);
    r->SetMasses(300 + i, 1, 100 + i);
    r->SetDwellTime(7);
    ceOf(*r)->SetStartValue(77);
    if (i == 0) held = r;
  }
  {
    int32_t index = 1;
    heldCe = experiment->GetMassRange(index);  // only its CE parameter stays held
    auto ce = ceOf(*heldCe);
    heldCe.reset();
    experiment->ClearMassRanges();
    for (int32_t i = 0; i < 3; ++i) {
      int32_t next = i;
      auto r = std::dynamic_pointer_cast<MassRange>(experiment->GetMassRange(next));
      EXPECT_NE(r, held) << i;
      EXPECT_NE(ceOf(*r), ce) << i;
      EXPECT_EQ(r->q1, templ.q1) << i;
      EXPECT_EQ(r->middle, templ.middle) << i;
      EXPECT_EQ(r->dwellTime, templ.dwellTime) << i;
      EXPECT_EQ(ceOf(*r)->start, templ.table->parameters[0]->start) << i;
      ASSERT_EQ(r->table->parameters.size(), templ.table->parameters.size()) << i;
    }
    EXPECT_EQ(ce->start, 77.0f);
  }
  const auto& kept = dynamic_cast<MassRange&>(*held);
  EXPECT_EQ(kept.q1, 300.0);
  EXPECT_EQ(kept.dwellTime, 7.0);
  EXPECT_EQ(ceOf(*held)->start, 77.0f);
}

// An experiment built in memory: a template of "CE" and "DP" and the instrument's CE limits.
std::shared_ptr<Parameter> refillParameter(const char* name, float value, float lo, float hi) {
  auto p = std::make_shared<Parameter>();
  p->name = name;
  p->start = p->stop = value;
  p->min = lo;
  p->max = hi;
  return p;
}

std::shared_ptr<Experiment> refillExperiment() {
  auto e = std::make_shared<Experiment>();
  e->templ->dwellTime = 20;
  e->templ->table->parameters = {refillParameter("CE", 90, 5, 130), refillParameter("DP", 80, 0, 400)};
  e->instrument = std::make_shared<Instrument>(Instrument{"test", 10.0f, 60.0f});
  return e;
}

std::shared_ptr<MassRange> newRangeOf(Experiment& e, int32_t index) {
  return std::dynamic_pointer_cast<MassRange>(e.GetMassRange(index));
}

// A cleared range is refilled in place only when no part of it is held: whichever part a caller
// keeps (the range, its table or any one parameter) keeps its values, and the new range is
// another object.
TEST(MassRangeRefill, APartStillHeldIsNeverRefilled) {
  using platform::com::ObjectPtr;
  struct HeldPart {
    const char* what;
    std::function<ObjectPtr(const std::shared_ptr<MassRange>&)> part;
    std::function<double(const ObjectPtr&)> value;  // what the caller wrote into it
    double written;
  };
  const HeldPart parts[] = {
      {"range", [](const auto& r) -> ObjectPtr { return r; },
       [](const ObjectPtr& o) { return dynamic_cast<MassRange&>(*o).q1; }, 300},
      {"table", [](const auto& r) -> ObjectPtr { return r->table; },
       [](const ObjectPtr& o) { return double{dynamic_cast<ParameterTable&>(*o).parameters.at(1)->start}; }, 55},
      {"first parameter", [](const auto& r) -> ObjectPtr { return r->table->parameters.at(0); },
       [](const ObjectPtr& o) { return double{dynamic_cast<Parameter&>(*o).start}; }, 55},
      {"last parameter", [](const auto& r) -> ObjectPtr { return r->table->parameters.at(1); },
       [](const ObjectPtr& o) { return double{dynamic_cast<Parameter&>(*o).start}; }, 55},
  };
  for (const auto& c : parts) {
    auto e = refillExperiment();
    e->ClearMassRanges();
    ObjectPtr keep;
    for (int32_t i = 0; i < 2; ++i) {
      auto r = newRangeOf(*e, i);
      r->SetMasses(300, 1, 100);
      for (auto& p : r->table->parameters) p->start = 55;
      if (i == 1) keep = c.part(r);
    }
    e->ClearMassRanges();
    for (int32_t i = 0; i < 2; ++i) {
      const auto r = newRangeOf(*e, i);
      EXPECT_NE(c.part(r), keep) << c.what << " " << i;
      EXPECT_EQ(r->q1, 0.0) << c.what << " " << i;
      EXPECT_EQ(r->table->parameters.at(0)->start, 60.0f) << c.what << " " << i;
      EXPECT_EQ(r->table->parameters.at(1)->start, 80.0f) << c.what << " " << i;
    }
    EXPECT_EQ(c.value(keep), c.written) << c.what;
  }
}

// New ranges copy the template and the instrument's limits as they are at the first new range
// after a clear, or when either is replaced; a spare whose parameters bear other names (one
// read from the file) takes the template's names. Each case refills a spare.
TEST(MassRangeRefill, NewRangesFollowTheTemplateAndTheInstrument) {
  struct RefillCase {
    const char* what;
    std::function<void(Experiment&)> change;  // after the first refill, or before the clear
    bool beforeClear;
    bool clearAfter;
    double dwell;
    std::vector<std::pair<std::string, float>> parameters;  // name, start and stop
    float ceMax;
  };
  const RefillCase cases[] = {
      {"template changed, then a clear",
       [](Experiment& e) {
         e.templ->dwellTime = 7;
         e.templ->table->parameters[1]->start = e.templ->table->parameters[1]->stop = 9;
       },
       false, true, 7, {{"CE", 60}, {"DP", 9}}, 60},
      {"template replaced",
       [](Experiment& e) {
         auto t = std::make_shared<MassRange>();
         t->dwellTime = 3;
         t->table->parameters = {refillParameter("DP", 1, 0, 400), refillParameter("CE", 12, 5, 130)};
         e.templ = t;
       },
       false, false, 3, {{"DP", 1}, {"CE", 12}}, 60},
      {"instrument replaced", [](Experiment& e) { e.instrument = std::make_shared<Instrument>(Instrument{"t", 10, 50}); },
       false, false, 20, {{"CE", 50}, {"DP", 80}}, 50},
      {"spare of other names",
       [](Experiment& e) {
         auto& spare = *e.ranges.at(1);
         spare.table->parameters[0]->name = "XQ";
         spare.table->parameters[1]->name = "A name beyond sixteen characters";
       },
       true, false, 20, {{"CE", 60}, {"DP", 80}}, 60},
  };
  for (const auto& c : cases) {
    auto e = refillExperiment();
    e->ClearMassRanges();
    for (int32_t i = 0; i < 2; ++i) newRangeOf(*e, i);
    if (c.beforeClear) c.change(*e);
    e->ClearMassRanges();
    newRangeOf(*e, 0);
    if (!c.beforeClear) c.change(*e);
    if (c.clearAfter) e->ClearMassRanges();
    const auto r = newRangeOf(*e, static_cast<int32_t>(e->ranges.size()));
    EXPECT_EQ(r->dwellTime, c.dwell) << c.what;
    ASSERT_EQ(r->table->parameters.size(), c.parameters.size()) << c.what;
    for (std::size_t i = 0; i < c.parameters.size(); ++i) {
      const Parameter& p = *r->table->parameters[i];
      EXPECT_EQ(p.name, c.parameters[i].first) << c.what;
      EXPECT_EQ(p.start, c.parameters[i].second) << c.what;
      EXPECT_EQ(p.stop, c.parameters[i].second) << c.what;
      if (p.name == "CE") {
        EXPECT_EQ(p.max, c.ceMax) << c.what;
      }
    }
  }
}

// A range made anew copies the whole template, even one that grew after the values of new ranges
// were read from it.
TEST(MassRangeRefill, ANewCopyTakesATemplateThatGrewInPlace) {
  auto e = refillExperiment();
  e->ClearMassRanges();
  newRangeOf(*e, 0);
  e->templ->table->parameters.push_back(refillParameter("XY", 3, 0, 9));
  const auto r = newRangeOf(*e, 1);
  ASSERT_EQ(r->table->parameters.size(), 3u);
  EXPECT_EQ(r->table->parameters[0]->start, 60.0f);
  EXPECT_EQ(r->table->parameters[0]->max, 60.0f);
  EXPECT_EQ(r->table->parameters[2]->name, "XY");
  EXPECT_EQ(r->table->parameters[2]->start, 3.0f);
  EXPECT_EQ(r->table->parameters[2]->max, 9.0f);
}

// Parameters are found by their whole name, however long.
TEST(MassRangeRefill, FindParameterMatchesWholeNamesOfAnyLength) {
  ParameterTable table;
  const std::vector<std::string> names = {"DP", "A name beyond sixteen characters", "A name beyond sixteen characterz",
                                          "CE", "CEP"};
  for (const auto& n : names) table.parameters.push_back(refillParameter(n.c_str(), 1, 0, 2));
  for (std::size_t i = 0; i < names.size(); ++i) {
    int32_t index = -1;
    const auto found = table.FindParameter(names[i], index);
    EXPECT_EQ(index, static_cast<int32_t>(i)) << names[i];
    EXPECT_EQ(found, table.parameters[i]) << names[i];
  }
  for (const std::string missing : {"C", "CEPX", "A name beyond sixteen character", "A name beyond sixteen characters!"}) {
    int32_t index = -1;
    EXPECT_EQ(failureNumber([&] { table.FindParameter(missing, index); }), kInvalidArgument) << missing;
  }
}

TEST_F(MethodObjects, NewRangesTakeTheInstrumentCeLimitsAndRefuseValuesOutsideThem) {
  auto method = open(starter("narrow.dam", {StarterScan::Mrm, 1, 10.0, 10.0f, 60.0f}));
  auto experiment = msMethod(*method)->GetPeriod(0)->GetExperiment(0);
  experiment->ClearMassRanges();
  int32_t index = 0;
  int32_t found = 0;
  auto ce = experiment->GetMassRange(index)->GetParameterTable()->FindParameter("CE", found);
  float lo = 0, hi = 0;
  ce->GetLimits(lo, hi);
  EXPECT_EQ(lo, 10.0f);
  EXPECT_EQ(hi, 60.0f);
  ce->SetStartValue(10.0f);  // both limits themselves are allowed
  ce->SetStopValue(60.0f);
  for (float bad : {9.99f, 60.01f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(failureNumber([&] { ce->SetStartValue(bad); }), kInvalidArgument) << bad;
    EXPECT_EQ(failureNumber([&] { ce->SetStopValue(bad); }), kInvalidArgument) << bad;
  }
  EXPECT_EQ(failureNumber([&] { experiment->GetMassRange(index)->GetParameterTable()->FindParameter("XE", found); }),
            kInvalidArgument);
}

TEST_F(MethodObjects, ValuesThatCannotBeSavedAreRefused) {
  auto method = open(starter("m.dam", {}));
  auto period = msMethod(*method)->GetPeriod(0);
  int32_t index = 0;
  auto range = period->GetExperiment(0)->GetMassRange(index);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(failureNumber([&] { range->SetDwellTime(nan); }), kInvalidArgument);
  EXPECT_EQ(failureNumber([&] { range->SetDwellTime(-1); }), kInvalidArgument);
  EXPECT_EQ(failureNumber([&] { range->SetMasses(100, 0, HUGE_VAL); }), kInvalidArgument);
  EXPECT_EQ(failureNumber([&] { period->SetDuration(nan); }), kInvalidArgument);
  range->SetDwellTime(0);  // a zero dwell time is the caller's choice
  period->SetDuration(0);
}

TEST_F(MethodObjects, IdaStarterOffersBothFacesAndKeepsNewEntries) {
  const std::string path = starter("ida.dam", {StarterScan::Ida, 2, 10.0, 5.0f, 130.0f});
  auto method = open(path);
  auto ms = msMethod(*method);
  auto idaPeriod = queryFace<host::HostIdaPeriod>(ms->GetPeriod(0));
  EXPECT_NE(idaPeriod->HasIdaCriteria(), 0);
  auto criteria = idaPeriod->GetIdaCriteria();
  auto inclusion = queryFace<host::HostInclusionList>(criteria);
  criteria->SetCriterion(123, platform::Variant(int16_t{1}));
  inclusion->AddInclusionEntry(445.25, 1, 0, 0);
  inclusion->AddInclusionEntry(461.245, 1, 0, 0);
  EXPECT_EQ(failureNumber([&] { inclusion->AddInclusionEntry(-1, 1, 0, 0); }), kInvalidArgument);
  ms->DeletePeriod(1);
  const std::string out = home.folder().file("ida new.dam");
  method->SaveAs(out, true);

  const auto saved = loadMethodFile(out);
  const auto& ms2 = dynamic_cast<const MsMethod&>(*saved->devices.at(1));
  ASSERT_EQ(ms2.periods.size(), 1u);
  const auto& period = dynamic_cast<const IdaPeriod&>(*ms2.periods[0]);
  EXPECT_EQ(period.ida->criteria.at(123), 1);
  const auto& list = dynamic_cast<const IdaCriteriaWithList&>(*period.ida);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_DOUBLE_EQ(list.entries[1].mass, 461.245);
  EXPECT_EQ(list.entries[1].a, 1);
  EXPECT_EQ(list.entries[1].b, 0);
  // The starter itself is only read.
  EXPECT_TRUE(dynamic_cast<const IdaCriteriaWithList&>(
                  *dynamic_cast<const IdaPeriod&>(*dynamic_cast<const MsMethod&>(*loadMethodFile(path)->devices.at(1))
                                                       .periods[0])
                       .ida)
                  .entries.empty());
}

TEST_F(MethodObjects, FacesFollowTheFile) {
  // An MRM period offers no IDA face.
  auto mrm = open(starter("mrm.dam", {}));
  EXPECT_EQ(failureNumber([&] { queryFace<host::HostIdaPeriod>(msMethod(*mrm)->GetPeriod(0)); }),
            platform::number(platform::Failure::NoInterface));

  // "ida" without "inclusionList": the IDA face, but criteria without the inclusion-list face;
  // empty criteria: HasIdaCriteria is 0 until a criterion is set.
  auto doc = methodToJson(*makeStarterMethod({StarterScan::Ida, 1, 10.0, 5.0f, 130.0f}));
  doc["deviceMethods"][1]["periods"][0]["ida"] = {{"criteria", nlohmann::ordered_json::object()}};
  auto method = parseMethod(doc.dump(), "test");
  auto ida = queryFace<host::HostIdaPeriod>(msMethod(*method)->GetPeriod(0));
  EXPECT_EQ(ida->HasIdaCriteria(), 0);
  EXPECT_EQ(failureNumber([&] { queryFace<host::HostInclusionList>(ida->GetIdaCriteria()); }),
            platform::number(platform::Failure::NoInterface));
  ida->GetIdaCriteria()->SetCriterion(7, platform::Variant(int32_t{3}));
  EXPECT_EQ(ida->HasIdaCriteria(), -1);
}

TEST_F(MethodObjects, CriteriaTakeEveryNumericKind) {
  IdaCriteria criteria;
  struct Case {
    const char* name;
    platform::Variant value;
    int failure;
    nlohmann::ordered_json stored;
  };
  const Case cases[] = {
      {"int16", int16_t{1}, 0, 1},
      {"int32", int32_t{-70000}, 0, -70000},
      {"double", 2.5, 0, 2.5},
      {"bool", true, 0, -1},
      {"text", std::string("1"), platform::number(platform::Failure::TypeMismatch), nullptr},
      {"empty", std::monostate{}, platform::number(platform::Failure::TypeMismatch), nullptr},
      {"nan", std::numeric_limits<double>::quiet_NaN(), kInvalidArgument, nullptr},
  };
  int32_t code = 0;
  for (const auto& c : cases) {
    ++code;
    EXPECT_EQ(failureNumber([&] { criteria.SetCriterion(code, c.value); }), c.failure) << c.name;
    if (c.failure == 0)
      EXPECT_EQ(criteria.criteria.at(code), c.stored) << c.name;
    else
      EXPECT_EQ(criteria.criteria.count(code), 0u) << c.name;
  }
}

TEST_F(MethodObjects, SaveAsKeepsTheOldFileWhenItCannotWriteAndHonoursTheFlag) {
  const std::string path = starter("m.dam", {});
  auto method = open(path);
  const std::string before = platform::readWholeFile(path);
  EXPECT_NE(failureNumber([&] { method->SaveAs(home.folder().file("no such folder/x.dam"), true); }), 0);
  EXPECT_EQ(failureNumber([&] { method->SaveAs(path, false); }), kErrFileExists);
  EXPECT_EQ(platform::readWholeFile(path), before);
  method->SaveAs(path, true);  // still usable after the failures
  EXPECT_EQ(platform::readWholeFile(path), before);
}

// While the method service holds saves, a save writes nothing the user sees; the commit puts
// every file in place, and later saves go to disk on their own again.
TEST_F(MethodObjects, HeldSavesAppearAtTheCommit) {
  const std::string path = starter("m.dam", {});
  auto service = app->MethodService();
  auto batch = queryFace<host::HostSaveBatch>(service);
  auto method = service->OpenMethod(path);
  const std::string before = platform::readWholeFile(path);
  batch->BeginSaveBatch();
  EXPECT_EQ(failureNumber([&] { batch->BeginSaveBatch(); }), kInvalidArgument);
  msMethod(*method)->GetPeriod(0)->SetDuration(3);
  method->SaveAs(path, true);
  method->SaveAs(home.folder().file("New.dam"), true);
  EXPECT_EQ(failureNumber([&] { method->SaveAs(home.folder().file("New.dam"), false); }), kErrFileExists);
  EXPECT_EQ(platform::readWholeFile(path), before);
  EXPECT_FALSE(std::filesystem::exists(home.folder().file("New.dam")));
  int32_t placed = -1;
  batch->CommitSaveBatch(placed);
  EXPECT_EQ(placed, 2);
  const std::string after = platform::readWholeFile(path);
  EXPECT_NE(after, before);
  EXPECT_EQ(platform::readWholeFile(home.folder().file("New.dam")), after);
  batch->CommitSaveBatch(placed);  // no batch open: nothing to do
  EXPECT_EQ(placed, 0);
  method->SaveAs(home.folder().file("Later.dam"), true);
  EXPECT_TRUE(std::filesystem::exists(home.folder().file("Later.dam")));
}

// A held save joins the record of the last run once the commit has put its file in place: a
// commit that fails part way puts back the files before the failure and records none.
TEST_F(MethodObjects, LastRunMethodsListHeldSavesOncePlaced) {
  auto& service = dynamic_cast<MethodService&>(*app->MethodService());
  const std::string starterPath = starter("s.dam", {});
  auto run1 = open(starterPath);
  service.BeginSaveBatch();
  for (const char* name : {"a.dam", "b.dam", "c.dam"}) run1->SaveAs(home.folder().file(name), true);
  EXPECT_TRUE(service.LastRunMethods().empty());
  // A folder where b.dam goes: its rename fails, a.dam is taken back, c.dam is never written.
  std::filesystem::create_directory(home.folder().file("b.dam"));
  int32_t placed = -1;
  EXPECT_NE(failureNumber([&] { service.CommitSaveBatch(placed); }), 0);
  EXPECT_EQ(placed, 0);
  EXPECT_FALSE(std::filesystem::exists(home.folder().file("a.dam")));
  EXPECT_FALSE(std::filesystem::exists(home.folder().file("c.dam")));
  EXPECT_TRUE(service.LastRunMethods().empty());

  auto run2 = open(starterPath);
  service.BeginSaveBatch();
  run2->SaveAs(home.folder().file("d.dam"), true);
  run2->SaveAs(home.folder().file("e.dam"), true);
  service.CommitSaveBatch(placed);
  EXPECT_EQ(service.LastRunMethods(), (std::vector<std::string>{home.folder().file("d.dam"), home.folder().file("e.dam")}));
}

// Only the service holds its batch: a service that ends with a batch open drops the held saves
// (nothing placed, no temporary file left), and a method kept beyond it saves on its own.
TEST_F(MethodObjects, AMethodKeptBeyondItsServiceSavesOnItsOwn) {
  const std::string path = starter("m.dam", {});
  std::shared_ptr<host::HostAcqMethod> method;
  {
    auto service = std::make_shared<MethodService>();
    method = service->OpenMethod(path);
    service->BeginSaveBatch();
    method->SaveAs(home.folder().file("held.dam"), true);
  }
  method->SaveAs(home.folder().file("later.dam"), true);
  EXPECT_TRUE(std::filesystem::exists(home.folder().file("later.dam")));
  EXPECT_FALSE(std::filesystem::exists(home.folder().file("held.dam")));
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST(StarterMethods, OptionsShapeTheMethod) {
  const auto q1 = makeStarterMethod({StarterScan::Q1, 4, 12.0, 1.0f, 200.0f});
  EXPECT_DOUBLE_EQ(q1->duration, 12.0);
  EXPECT_EQ(q1->instrument->ceMin, 1.0f);
  const auto& ms = dynamic_cast<const MsMethod&>(*q1->devices.at(1));
  ASSERT_EQ(ms.periods.size(), 4u);
  for (const auto& p : ms.periods) {
    EXPECT_DOUBLE_EQ(p->duration, 3.0);
    EXPECT_EQ(p->experiments.at(0)->scanType, static_cast<int16_t>(ScanType::Q1Scan));
    EXPECT_EQ(dynamic_cast<const IdaPeriod*>(p.get()), nullptr);
  }
  const auto ida = makeStarterMethod({StarterScan::Ida, 1, 10.0, 5.0f, 130.0f});
  const auto& idaMs = dynamic_cast<const MsMethod&>(*ida->devices.at(1));
  EXPECT_NE(idaMs.periods[0]->experiments.at(0)->scanType, host::kScanTypeMrm);

  for (const StarterOptions& bad : {StarterOptions{StarterScan::Mrm, 0, 10.0, 5.0f, 130.0f},
                                    StarterOptions{StarterScan::Mrm, 1, 0.0, 5.0f, 130.0f},
                                    StarterOptions{StarterScan::Mrm, 1, 10.0, 50.0f, 20.0f}})
    EXPECT_EQ(failureNumber([&] { makeStarterMethod(bad); }), kInvalidArgument);
}

}  // namespace
}  // namespace host::sim
