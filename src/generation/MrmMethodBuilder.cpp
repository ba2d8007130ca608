#include "generation/MrmMethodBuilder.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "generation/StarterMethod.h"
#include "host/HostExperiment.h"
#include "host/HostMassRange.h"
#include "host/HostParameter.h"
#include "host/HostParameterTable.h"
#include "host/HostPeriod.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/ErrorTable.h"
#include "platform/LocaleNumbers.h"
#include "platform/Toolkit.h"

namespace orvalis {
namespace {

constexpr const char* kNotMrmMessage = "The first experiment in the starter method must be an MRM experiment.";
// Looked for in every mass range of a run: made once before it, not behind a guard in each call.
const std::string kCeParameterName = "CE";

// Asked for every mass range of a run: the failures out of the way of the checks.
[[noreturn, gnu::cold]] void refuseCeBeyondFloat(double ce) {
  throw platform::makeError(platform::Failure::Overflow,
                            "collision energy " + platform::formatGeneral(ce, platform::NumberLocale::english()));
}

[[noreturn, gnu::cold]] void refuseCeOutside(float min, float max) {
  throw platform::Error(platform::number(platform::ScriptFailure::CollisionEnergyLimits),
                        "Invalid CE value, min = " + platform::formatFixed(min, 1) + ", max = " +
                            platform::formatFixed(max, 1) + ".");
}

void setTransitionCe(host::HostMassRange& massRange, double ce) {
  int32_t index = 0;
  const auto parameter = massRange.GetParameterTable()->FindParameter(kCeParameterName, index);
  float min = 0, max = 0;
  parameter->GetLimits(min, max);
  // One test for the usual collision energy, finite and within a float's range; a NaN lies
  // within no limits. Past it the float is no NaN, so that only the limits are left to compare.
  if (!(std::fabs(ce) <= static_cast<double>(FLT_MAX))) [[unlikely]] {
    if (!std::isnan(ce)) refuseCeBeyondFloat(ce);
    refuseCeOutside(min, max);
  }
  const auto c = static_cast<float>(ce);
  if (c < min || c > max) [[unlikely]] refuseCeOutside(min, max);
  parameter->SetStartValue(c);
  parameter->SetStopValue(c);
}

}  // namespace

void BuildMrmMethods(const MethodJob& job, WrittenMethods& written) {
  const auto service = job.app.MethodService();
  const StarterMethod starter = StarterMethod::open(*service, job.prefs.StarterMethod());
  const int32_t duration = RoundedDuration(*starter.acquisition);
  starter.setPolarity(job.list.options.polarity);

  auto period0 = starter.ms->GetPeriod(0);
  starter.keepFirstPeriodOnly();

  auto experiment0 = period0->GetExperiment(0);
  if (experiment0->GetScanType() != host::kScanTypeMrm) throw platform::Error(platform::number(platform::ScriptFailure::NotMrm), kNotMrmMessage);

  const auto& transitions = job.list.transitions;
  if (transitions.empty()) throw platform::makeError(platform::Failure::OutOfRange, "there are no transitions to write");
  const MethodPlan& plan = job.plan;
  const auto methods = static_cast<int64_t>(plan.methods());
  const double dwell = job.prefs.DwellTime();

  // One wait for the disk per run rather than one per method; a failure below still commits the
  // methods saved before it (the destructor), and they stay on disk.
  MethodSaves saves(job.save ? service : nullptr, job.save ? job.progress : nullptr, methods, written);
  for (int64_t j = 0; j < methods; ++j) {
    experiment0->ClearMassRanges();
    const auto method = static_cast<std::size_t>(j);
    const auto count = static_cast<int64_t>(plan.count(method));
    for (int32_t i = 0; i < count; ++i) {
      const Transition& t = transitions[plan.index(method, static_cast<std::size_t>(i))];
      int32_t index = i;
      auto massRange = experiment0->GetMassRange(index);
      massRange->SetDwellTime(dwell);
      massRange->SetMasses(t.Q1, 0.0, t.Q3);
      setTransitionCe(*massRange, t.CE);
    }
    period0->SetDuration(static_cast<double>(duration));
    const std::string& path = job.paths.at(method);
    if (job.save) starter.acquisition->SaveAs(path, true);
    saves.saved(path, static_cast<int32_t>(count), j + 1);
    if (!job.save) continue;
    platform::toolkit().reportProgress(static_cast<int>(j + 1), static_cast<int>(methods));
    platform::toolkit().processPendingMessages();
  }
  saves.commit();
}

}  // namespace orvalis
