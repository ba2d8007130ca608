#pragma once
// An in-memory host for the generation tests: starter methods described by a small struct,
// every save kept as a snapshot (held for a commit by the batching service), and failures
// injectable where the real stand-in has none.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/HostAcqMethod.h"
#include "host/HostApplication.h"
#include "host/HostExperiment.h"
#include "host/HostIdaCriteria.h"
#include "host/HostInclusionList.h"
#include "host/HostMassRange.h"
#include "host/HostMethodService.h"
#include "host/HostMsMethod.h"
#include "host/HostParameter.h"
#include "host/HostParameterTable.h"
#include "host/HostPeriod.h"
#include "host/HostSaveBatch.h"
#include "platform/ComponentModel.h"
#include "platform/ErrorTable.h"

namespace fake {

/// What a starter method holds.
struct StarterSpec {
  double duration = 10.0;       ///< GetDuration
  int periods = 1;              ///< number of periods
  int16_t scanType = host::kScanTypeMrm;  ///< of every period's first experiment
  bool idaFace = false;         ///< periods offer HostIdaPeriod
  bool inclusionFace = true;    ///< their criteria offer HostInclusionList
  int32_t hasCriteria = 1;      ///< HasIdaCriteria
  float ceMin = 5, ceMax = 130; ///< limits of the CE parameter
  bool msMethod = true;         ///< a device method of kind 0 after a pump of kind 1
};

struct SavedRange {
  double q1, middle, q3, dwell;
  float ceStart, ceStop;
};
struct SavedInclusion {
  double mass;
  int32_t a, b, c;
};
/// A method as one SaveAs wrote it.
struct SavedMethod {
  int periodCount = 0;
  std::vector<double> durations;  ///< every SetDuration of period 0 since it was opened
  std::vector<SavedRange> ranges;  ///< experiment 0 of period 0
  std::vector<SavedInclusion> inclusion;
  std::map<int32_t, platform::Variant> criteria;
};

/// Failures a test can ask for.
struct Faults {
  int failSaveNumber = 0;                 ///< the n-th SaveAs (1-based) fails; 0: none
  int commitPlaces = -1;                  ///< a commit puts this many held saves in place, then fails; -1: all
  std::set<double> refusedInclusion;      ///< masses AddInclusionEntry refuses
};

struct Parameter final : host::HostParameter {
  float min = 5, max = 130, start = 0, stop = 0;
  void GetLimits(float& mn, float& mx) override { mn = min; mx = max; }
  void SetStartValue(float v) override { check(v); start = v; }
  void SetStopValue(float v) override { check(v); stop = v; }
  void check(float v) const {
    if (!(v >= min && v <= max)) throw platform::makeError(platform::Failure::InvalidArgument, "CE outside limits");
  }
};

struct ParameterTable final : host::HostParameterTable {
  std::shared_ptr<Parameter> ce = std::make_shared<Parameter>();
  std::shared_ptr<host::HostParameter> FindParameter(const std::string& name, int32_t& index) override {
    if (name != "CE") throw platform::makeError(platform::Failure::InvalidArgument, name);
    index = 0;
    return ce;
  }
};

struct MassRange final : host::HostMassRange {
  double q1 = 0, middle = -1, q3 = 0, dwell = 0;
  std::shared_ptr<ParameterTable> table = std::make_shared<ParameterTable>();
  void SetDwellTime(double v) override { dwell = v; }
  void SetMasses(double a, double m, double b) override { q1 = a; middle = m; q3 = b; }
  std::shared_ptr<host::HostParameterTable> GetParameterTable() override { return table; }
};

struct Experiment final : host::HostExperiment {
  int16_t scanType = host::kScanTypeMrm;
  float ceMin = 5, ceMax = 130;
  std::vector<std::shared_ptr<MassRange>> ranges;
  int16_t GetScanType() override { return scanType; }
  void ClearMassRanges() override { ranges.clear(); }
  std::shared_ptr<host::HostMassRange> GetMassRange(int32_t& index) override {
    if (index >= 0 && static_cast<std::size_t>(index) < ranges.size()) return ranges[static_cast<std::size_t>(index)];
    if (index < 0 || static_cast<std::size_t>(index) != ranges.size()) throw platform::makeError(platform::Failure::OutOfRange);
    auto r = std::make_shared<MassRange>();
    r->table->ce->min = ceMin;
    r->table->ce->max = ceMax;
    ranges.push_back(r);
    return r;
  }
};

struct Criteria : host::HostIdaCriteria {
  std::map<int32_t, platform::Variant> values;
  void SetCriterion(int32_t code, const platform::Variant& v) override { values[code] = v; }
};
struct InclusionCriteria final : Criteria, host::HostInclusionList {
  std::vector<SavedInclusion> entries;
  const Faults* faults = nullptr;
  void AddInclusionEntry(double mass, int32_t a, int32_t b, int32_t c) override {
    if (faults && faults->refusedInclusion.count(mass)) throw platform::makeError(platform::Failure::InvalidArgument, "refused");
    entries.push_back({mass, a, b, c});
  }
};

struct Period : host::HostPeriod {
  std::vector<std::shared_ptr<Experiment>> experiments;
  std::vector<double> durations;
  std::shared_ptr<host::HostExperiment> GetExperiment(int32_t index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= experiments.size()) throw platform::makeError(platform::Failure::OutOfRange);
    return experiments[static_cast<std::size_t>(index)];
  }
  void SetDuration(double v) override { durations.push_back(v); }
};
struct IdaPeriod final : Period, host::HostIdaPeriod {
  int32_t has = 1;
  std::shared_ptr<Criteria> criteria;
  int32_t HasIdaCriteria() override { return has; }
  std::shared_ptr<host::HostIdaCriteria> GetIdaCriteria() override { return criteria; }
};

struct MsMethod final : host::HostMsMethod {
  std::vector<std::shared_ptr<Period>> periods;
  std::shared_ptr<host::HostPeriod> GetPeriod(int32_t index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= periods.size()) throw platform::makeError(platform::Failure::OutOfRange);
    return periods[static_cast<std::size_t>(index)];
  }
  int32_t GetPeriodCount() override { return static_cast<int32_t>(periods.size()); }
  void DeletePeriod(int32_t index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= periods.size()) throw platform::makeError(platform::Failure::OutOfRange);
    periods.erase(periods.begin() + index);
  }
};

struct Pump final : platform::com::Object {};

/// The disk of the fake host: every save, in order, by path.
struct Disk {
  std::vector<std::pair<std::string, SavedMethod>> saves;
  /// While a save batch is open: the saves it holds, not on the disk yet.
  std::optional<std::vector<std::pair<std::string, SavedMethod>>> held;
  Faults faults;
  int saveCalls = 0;
  std::optional<SavedMethod> at(const std::string& path) const {
    for (auto it = saves.rbegin(); it != saves.rend(); ++it)
      if (it->first == path) return it->second;
    return std::nullopt;
  }
};

struct AcqMethod final : host::HostAcqMethod {
  StarterSpec spec;
  Disk* disk = nullptr;
  std::shared_ptr<MsMethod> ms = std::make_shared<MsMethod>();
  std::vector<std::pair<platform::com::ObjectPtr, int32_t>> devices;
  std::size_t next = 0;

  AcqMethod(const StarterSpec& s, Disk* d) : spec(s), disk(d) {
    devices.emplace_back(std::make_shared<Pump>(), 1);
    if (s.msMethod) devices.emplace_back(ms, host::kDeviceKindMs);
    for (int p = 0; p < s.periods; ++p) {
      std::shared_ptr<Period> period;
      if (s.idaFace) {
        auto ida = std::make_shared<IdaPeriod>();
        ida->has = s.hasCriteria;
        if (s.inclusionFace) {
          auto c = std::make_shared<InclusionCriteria>();
          c->faults = &d->faults;
          ida->criteria = c;
        } else {
          ida->criteria = std::make_shared<Criteria>();
        }
        period = ida;
      } else {
        period = std::make_shared<Period>();
      }
      auto e = std::make_shared<Experiment>();
      e->scanType = s.scanType;
      e->ceMin = s.ceMin;
      e->ceMax = s.ceMax;
      period->experiments.push_back(e);
      ms->periods.push_back(period);
    }
  }
  void SaveAs(const std::string& path, bool) override {
    ++disk->saveCalls;
    if (disk->saveCalls == disk->faults.failSaveNumber) throw platform::makeError(platform::Failure::PermissionDenied, path);
    SavedMethod m;
    m.periodCount = static_cast<int>(ms->periods.size());
    auto& p0 = *ms->periods.at(0);
    m.durations = p0.durations;
    for (auto& r : p0.experiments.at(0)->ranges)
      m.ranges.push_back({r->q1, r->middle, r->q3, r->dwell, r->table->ce->start, r->table->ce->stop});
    if (auto ida = dynamic_cast<IdaPeriod*>(&p0)) {
      m.criteria = ida->criteria->values;
      if (auto inc = std::dynamic_pointer_cast<InclusionCriteria>(ida->criteria)) m.inclusion = inc->entries;
    }
    (disk->held ? *disk->held : disk->saves).emplace_back(path, std::move(m));
  }
  double GetDuration() override { return spec.duration; }
  void ResetDeviceMethods() override { next = 0; }
  void NextDeviceMethod(platform::com::ObjectPtr& method, int32_t& kind, int32_t& a, int32_t& b) override {
    if (next >= devices.size()) throw platform::makeError(platform::Failure::OutOfRange, "no more device methods");
    method = devices[next].first;
    kind = devices[next].second;
    a = b = 0;
    ++next;
  }
};

struct MethodService : host::HostMethodService {
  std::map<std::string, StarterSpec> files;
  Disk disk;
  int opens = 0;
  std::shared_ptr<host::HostAcqMethod> OpenMethod(const std::string& path) override {
    ++opens;
    auto it = files.find(path);
    if (it == files.end()) throw platform::makeError(platform::Failure::FileNotFound, path);
    return std::make_shared<AcqMethod>(it->second, &disk);
  }
};

/// A method service that holds saves for one commit, as the stand-in's does; its commit fails
/// as Faults::commitPlaces asks.
struct BatchingMethodService final : MethodService, host::HostSaveBatch {
  void BeginSaveBatch() override {
    if (disk.held) throw platform::makeError(platform::Failure::InvalidArgument, "a save batch is already open");
    disk.held.emplace();
  }
  void CommitSaveBatch(int32_t& placed) override {
    placed = 0;
    if (!disk.held) return;
    auto held = std::move(*disk.held);
    disk.held.reset();
    const int limit = disk.faults.commitPlaces;
    for (auto& save : held) {
      if (limit >= 0 && placed == limit) throw platform::makeError(platform::Failure::PermissionDenied, save.first);
      disk.saves.push_back(std::move(save));
      ++placed;
    }
  }
};

struct Application final : host::HostApplication {
  std::shared_ptr<fake::MethodService> service = std::make_shared<fake::MethodService>();
  platform::com::ObjectPtr GetProperty(int32_t id) override {
    if (id != host::kDispIdMethodService) throw platform::makeError(platform::Failure::InvalidArgument, "member");
    return service;
  }
};

}  // namespace fake
