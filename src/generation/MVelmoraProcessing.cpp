#include "generation/MVelmoraProcessing.h"

#include <exception>
#include <memory>
#include <utility>

#include "common/MDialogUtils.h"
#include "generation/IdaMethodBuilder.h"
#include "generation/LaunchCheck.h"
#include "generation/MrmMethodBuilder.h"
#include "generation/StarterMethod.h"
#include "host/HostIdaCriteria.h"
#include "host/HostInclusionList.h"
#include "host/HostMethodService.h"
#include "host/HostPeriod.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileLock.h"
#include "platform/LocaleNumbers.h"

namespace orvalis {
namespace {

// The new methods' paths: MRM the new name, then " 2", " 3" ...; IDA the new name alone.
std::vector<std::string> methodPaths(const MProcPrefs& prefs, std::size_t methods) {
  const std::string head = MDialogUtils::GetPathDirectory(prefs.StarterMethod()) + prefs.NewMethod();
  const std::size_t count = prefs.BuildInclusionList() ? 1 : methods;
  std::vector<std::string> paths;
  paths.reserve(count);
  for (std::size_t j = 0; j < count; ++j)
    paths.push_back(head + (j == 0 ? std::string() : " " + platform::formatInteger(static_cast<int64_t>(j) + 1)) + ".dam");
  return paths;
}

}  // namespace

MVelmoraProcessing::MVelmoraProcessing() : MVelmoraProcessing(CurrentPrefs()) {}

MVelmoraProcessing::MVelmoraProcessing(std::shared_ptr<MProcPrefs> prefs) : m_prefs(std::move(prefs)) {
  if (!m_prefs) throw platform::makeError(platform::Failure::InvalidArgument, "no processing preferences are loaded");
  platform::com::ObjectPtr app;
  try {
    app = platform::com::getRunning(host::kHostApplicationProgId);
  } catch (const platform::Error&) {
    app = platform::com::createInstance(host::kHostApplicationProgId);
  }
  m_app = platform::com::queryFace<host::HostApplication>(app);
}

MVelmoraProcessing::~MVelmoraProcessing() = default;

MProcPrefs& MVelmoraProcessing::prefs() const { return *m_prefs; }

void MVelmoraProcessing::GetAndProcess() { run(true); }

void MVelmoraProcessing::TrialRun() { run(false); }

void MVelmoraProcessing::run(bool save) {
  try {
    m_written = {};
    // The same checks as the launch check, for callers without it: nothing may be written
    // outside the starter's folder, nor over the starter (which the launch check has looked at
    // already when it made this run).
    CheckNewMethodName(prefs().NewMethod());
    Prepare();
    // Runs that write into one folder take turns: the methods on disk are then all from one
    // run, never a mix of two.
    const auto turn = save ? platform::FileLock::turnOn(MDialogUtils::GetPathDirectory(prefs().StarterMethod())) : nullptr;
    const RunPlan& p = *m_plan;
    const MethodJob job{*m_app, prefs(), p.list, p.plan, p.paths, save, save ? m_progress : nullptr};
    if (prefs().BuildInclusionList())
      BuildIdaMethod(job, m_written);
    else
      BuildMrmMethods(job, m_written);
  } catch (const platform::Error& e) {
    throw e.withPrefix(kGetAndProcessPrefix);
  } catch (const std::exception& e) {
    throw platform::Error(platform::number(platform::Failure::InvalidArgument), kGetAndProcessPrefix + std::string(e.what()));
  }
}

void MVelmoraProcessing::ReadTransformationOffsets() {
  if (m_offsets || m_plan) return;
  m_offsets = TransformationOffsets::read(prefs(), m_options.offsetJudge);
}

void MVelmoraProcessing::Prepare() {
  if (m_plan) return;
  ReadTransformationOffsets();
  PlannedTransitions list = TransitionListBuilder(prefs(), m_options).build(std::move(*m_offsets));
  m_offsets.reset();
  MethodPlan plan = MethodPlan::ofRun(list, prefs());
  std::vector<std::string> paths = methodPaths(prefs(), plan.methods());
  std::vector<platform::PathLook> looks = platform::LookAtPaths(paths);
  CheckStarterKept(prefs().StarterMethod(), paths, looks);
  m_plan = RunPlan{std::move(list), std::move(plan), std::move(paths), std::move(looks)};
}

const MVelmoraProcessing::RunPlan& MVelmoraProcessing::prepared() const {
  if (!m_plan) throw platform::makeError(platform::Failure::InvalidArgument, "the run has no plan yet");
  return *m_plan;
}

const PlannedTransitions& MVelmoraProcessing::Planned() const { return prepared().list; }
const MethodPlan& MVelmoraProcessing::Plan() const { return prepared().plan; }
const std::vector<std::string>& MVelmoraProcessing::PlannedMethodPaths() const { return prepared().paths; }
const std::vector<platform::PathLook>& MVelmoraProcessing::PlannedMethodLooks() const { return prepared().looks; }

int32_t MVelmoraProcessing::GetMDuration(host::HostAcqMethod& theMethod) { return RoundedDuration(theMethod); }

std::shared_ptr<host::HostMsMethod> MVelmoraProcessing::ExtractMSMethod(host::HostAcqMethod& theMethod) {
  return ExtractMsMethod(theMethod);
}

bool MVelmoraProcessing::IsIDAMethod2(std::string& starterName) {
  (void)starterName;  // the preference names the starter; the caller passes the same path
  try {
    const auto method = m_app->MethodService()->OpenMethod(prefs().StarterMethod());
    const auto ms = ExtractMsMethod(*method);
    auto idaPeriod = platform::com::queryFace<host::HostIdaPeriod>(ms->GetPeriod(0));
    (void)platform::com::queryFace<host::HostInclusionList>(idaPeriod->GetIdaCriteria());
    return idaPeriod->HasIdaCriteria() != 0;
  } catch (...) {
    return false;
  }
}

}  // namespace orvalis
