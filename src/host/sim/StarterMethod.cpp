/*
 * Builds a ready-made acquisition method from a few options and can save it to a file. The options
 * are checked first, since later steps divide by the period count and clamp to the CE limits. The
 * method gets a pump and then a mass spectrometer, whose periods split the run time evenly. The
 * experiments share the method's one instrument object, so its limits must be set before the first
 * is built.
 */
#include "host/sim/StarterMethod.h"

#include <algorithm>
#include <cmath>

#include "platform/ErrorTable.h"

namespace host::sim {
namespace {

using Json = nlohmann::ordered_json;

constexpr float kStarterCe = 30.0f;         // collision energy of the starter's ranges
constexpr float kStarterDp = 80.0f;         // declustering potential
constexpr double kStarterDwell = 20.0;      // ms
constexpr double kStarterQ1 = 400.0;        // m/z of the one MRM transition
constexpr double kStarterQ3 = 200.0;
constexpr double kFullScanStart = 100.0;    // m/z of a full scan
constexpr double kFullScanStop = 1000.0;
constexpr double kFullScanTime = 1000.0;    // ms per scan

std::shared_ptr<Parameter> param(const char* name, float value, float lo, float hi) {
  auto p = std::make_shared<Parameter>();
  p->name = name;
  p->min = lo;
  p->max = hi;
  // The clamp needs lo not above hi, which makeStarterMethod has checked for CE. A CE of 30 with
  // limits 40 to 100 becomes 40.
  p->start = p->stop = std::clamp(value, lo, hi);
  return p;
}

std::shared_ptr<MassRange> range(double q1, double q3, double dwell, const Instrument& instrument) {
  auto r = std::make_shared<MassRange>();
  r->q1 = q1;
  r->q3 = q3;
  r->dwellTime = dwell;
  r->table->parameters.push_back(param(kCeParameter, kStarterCe, instrument.ceMin, instrument.ceMax));
  r->table->parameters.push_back(param("DP", kStarterDp, 0.0f, 400.0f));
  return r;
}

std::shared_ptr<Experiment> experiment(ScanType type, const std::shared_ptr<const Instrument>& instrument) {
  auto e = std::make_shared<Experiment>();
  e->scanType = static_cast<int16_t>(type);
  e->instrument = instrument;
  // Every type but MRM counts as a full scan here, with q1 and q3 as start and stop mass.
  const bool fullScan = type != ScanType::Mrm;
  e->templ = fullScan ? range(kFullScanStart, kFullScanStop, kFullScanTime, *instrument)
                      : range(0, 0, kStarterDwell, *instrument);
  // The full scan's range is a deep copy, so editing it leaves the template alone. The MRM range
  // differs from its template, whose masses are 0 until a caller sets them on a new range.
  e->ranges.push_back(fullScan ? e->templ->copy() : range(kStarterQ1, kStarterQ3, kStarterDwell, *instrument));
  return e;
}

}  // namespace

std::shared_ptr<AcqMethod> makeStarterMethod(const StarterOptions& options) {
  using platform::Failure;
  if (options.periods < 1 || static_cast<std::size_t>(options.periods) > kMaxPeriods)
    throw platform::makeError(Failure::InvalidArgument, "periods must lie within 1 to " + std::to_string(kMaxPeriods));
  // NaN would pass a plain <= 0 test, hence the finite check.
  if (!std::isfinite(options.duration) || options.duration <= 0)
    throw platform::makeError(Failure::InvalidArgument, "the duration must be a number of minutes above 0");
  if (!std::isfinite(options.ceMin) || !std::isfinite(options.ceMax) || options.ceMin > options.ceMax)
    throw platform::makeError(Failure::InvalidArgument, "the CE limits must be two numbers, min not above max");

  auto method = std::make_shared<AcqMethod>();
  method->duration = options.duration;
  method->instrument->model = "Velmora triple quadrupole / linear ion trap";
  method->instrument->ceMin = options.ceMin;
  method->instrument->ceMax = options.ceMax;

  auto pump = std::make_shared<DeviceMethod>();
  pump->kind = kDeviceKindLcPump;
  pump->extra["name"] = "LC pump";
  pump->extra["flowRate"] = 0.4;  // mL/min
  // A 10 minute run gives 5 percent at 0, 95 at 8 and 5 again at 10.
  pump->extra["gradient"] = Json::array({Json{{"time", 0.0}, {"percentB", 5.0}},
                                         Json{{"time", options.duration * 0.8}, {"percentB", 95.0}},
                                         Json{{"time", options.duration}, {"percentB", 5.0}}});
  method->devices.push_back(pump);

  auto ms = std::make_shared<MsMethod>();
  ms->kind = host::kDeviceKindMs;
  ms->extra["name"] = "Mass spectrometer";
  for (int i = 0; i < options.periods; ++i) {
    std::shared_ptr<Period> period;
    if (options.scan == StarterScan::Ida) {
      auto ida = std::make_shared<IdaPeriod>();
      // The kind with an inclusion list, so that a later caller can use AddInclusionEntry; the
      // list starts empty.
      auto criteria = std::make_shared<IdaCriteriaWithList>();
      criteria->criteria[101] = 2;      // candidate ions per cycle
      criteria->criteria[102] = 1000;   // intensity threshold, counts per second
      criteria->criteria[123] = 0;      // inclusion list off until a builder fills it
      ida->ida = criteria;
      ida->experiments.push_back(experiment(ScanType::EnhancedMs, method->instrument));
      ida->experiments.push_back(experiment(ScanType::EnhancedProductIon, method->instrument));
      period = ida;
    } else {
      period = std::make_shared<Period>();
      period->experiments.push_back(
          experiment(options.scan == StarterScan::Mrm ? ScanType::Mrm : ScanType::Q1Scan, method->instrument));
    }
    // The division is in floating point: 10 minutes over 4 periods gives 2.5 each.
    period->duration = options.duration / options.periods;
    ms->periods.push_back(period);
  }
  method->devices.push_back(ms);
  return method;
}

void createStarterMethod(const std::string& path, const StarterOptions& options) {
  // The flag true lets an existing file be replaced. A method just made has no pending saves, so
  // the file is written at once.
  makeStarterMethod(options)->SaveAs(path, true);
}

}  // namespace host::sim
