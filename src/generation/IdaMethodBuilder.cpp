#include "generation/IdaMethodBuilder.h"

#include <cstdint>

#include "generation/StarterMethod.h"
#include "host/HostIdaCriteria.h"
#include "host/HostInclusionList.h"
#include "host/HostPeriod.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/Toolkit.h"
#include "platform/Variant.h"

namespace orvalis {
namespace {

constexpr int32_t kIdaCriterionCode = 123;
constexpr int16_t kIdaCriterionValue = 1;

}  // namespace

void BuildIdaMethod(const MethodJob& job, WrittenMethods& written) {
  const StarterMethod starter = StarterMethod::open(*job.app.MethodService(), job.prefs.StarterMethod());
  auto idaPeriod = platform::com::queryFace<host::HostIdaPeriod>(starter.ms->GetPeriod(0));
  starter.setPolarity(job.list.options.polarity);
  auto criteria = idaPeriod->GetIdaCriteria();
  auto inclusion = platform::com::queryFace<host::HostInclusionList>(criteria);
  if (idaPeriod->HasIdaCriteria() != 0) criteria->SetCriterion(kIdaCriterionCode, platform::Variant(kIdaCriterionValue));
  const int32_t duration = RoundedDuration(*starter.acquisition);
  auto period0 = starter.ms->GetPeriod(0);
  starter.keepFirstPeriodOnly();

  // An entry the host refuses is skipped; the others still go in, and only they are counted.
  const auto periodDuration = static_cast<double>(duration);
  int32_t taken = 0;
  for (const Transition& t : job.list.transitions) {
    try {
      inclusion->AddInclusionEntry(t.Q1, 1, 0, 0);
      ++taken;
    } catch (const platform::Error&) {
    }
    try {
      period0->SetDuration(periodDuration);
    } catch (const platform::Error&) {
    }
  }
  // A failed save is reported: passing over it would tell the user a method was written.
  // One method: nothing to hold for a commit, it is in place once saved.
  const std::string& path = job.paths.at(0);
  if (job.save) starter.acquisition->SaveAs(path, true);
  MethodSaves(nullptr, job.save ? job.progress : nullptr, 1, written).saved(path, taken, 1);
  if (!job.save) return;
  platform::toolkit().reportProgress(1, 1);
  platform::toolkit().processPendingMessages();
}

}  // namespace orvalis
