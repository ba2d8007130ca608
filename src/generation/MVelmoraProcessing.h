#pragma once
// The generation object of one run: the script's operations and the order of a run. It reads the
// transformation offsets, plans the transitions and their methods once, and hands them to the
// MRM or IDA method builder.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generation/GenerationOptions.h"
#include "generation/GenerationProgress.h"
#include "generation/MethodPlan.h"
#include "generation/MethodSaves.h"
#include "generation/TransformationOffsets.h"
#include "generation/TransitionListBuilder.h"
#include "host/HostAcqMethod.h"
#include "host/HostApplication.h"
#include "host/HostMsMethod.h"
#include "platform/PathLook.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

/// Prefix put in front of every failure of a run.
inline constexpr const char* kGetAndProcessPrefix = ":GetAndProcess   ";

class MVelmoraProcessing {
 public:
  /// Connects to the running "Velmora.application", else creates a new instance.
  /// @throw Error when neither works. Uses CurrentPrefs() unless prefs are given.
  MVelmoraProcessing();
  explicit MVelmoraProcessing(std::shared_ptr<MProcPrefs> prefs);
  ~MVelmoraProcessing();

  /// The whole run. @throw Error with kGetAndProcessPrefix before the description.
  void GetAndProcess();
  /// The whole run on the opened starter, every check of the host included (collision-energy
  /// limits, dwell time, scan type), but nothing saved: WrittenMethods() and WrittenCounts()
  /// then tell what GetAndProcess would write. @throw Error as GetAndProcess.
  void TrialRun();
  /// GetDuration() rounded, halves to even. @throw Error 6 beyond 32 bits.
  int32_t GetMDuration(host::HostAcqMethod& theMethod);
  /// The device method of kind 0. @throw Error once the device methods run out.
  std::shared_ptr<host::HostMsMethod> ExtractMSMethod(host::HostAcqMethod& theMethod);
  /// True when the starter method (StarterMethod of the preferences) is an IDA method. Never fails.
  bool IsIDAMethod2(std::string& starterName);

  /// The paths written by the last GetAndProcess (or that TrialRun would write), in order.
  const std::vector<std::string>& WrittenMethods() const { return m_written.paths; }
  /// The number of transitions (IDA: inclusion entries the host took) of each written method.
  const std::vector<int32_t>& WrittenCounts() const { return m_written.counts; }

  /// Who hears of each method as it is saved (not owned; nullptr: nobody).
  void SetProgress(GenerationProgress* progress) { m_progress = progress; }
  /// What this run adds to the plug-in's generation (set before the run is planned; default: nothing).
  void SetOptions(const GenerationOptions& options) { m_options = options; }
  const GenerationOptions& Options() const { return m_options; }

  /// The first step of a run, without the prefix: the table's offsets, read once. A read that
  /// failed is tried again by the next call, Prepare or the run. @throw Error when the file cannot be read.
  void ReadTransformationOffsets();
  /// Steps of a run before the builders, without the prefix, taken once: the offsets, the
  /// transition list, the method plan and its paths, and the refusal of a path that would land
  /// on the starter (CheckStarterKept of LaunchCheck.h). A run after it takes this plan.
  /// @throw Error as ReadTransformationOffsets, TransitionListBuilder::build, MethodPlan::ofRun
  /// and CheckStarterKept.
  void Prepare();
  /// Whether Prepare (or a run) has made the plan.
  bool HasPlan() const { return m_plan.has_value(); }
  /// The planned transitions (after Prepare or a run). @throw Error when there is no plan yet.
  const PlannedTransitions& Planned() const;
  /// How they split into methods (after Prepare or a run). @throw Error as Planned.
  const MethodPlan& Plan() const;
  /// The paths the run writes, in order: MRM the new name, then the name with " 2", " 3" ... as
  /// the plan asks; IDA the new name alone. @throw Error as Planned.
  const std::vector<std::string>& PlannedMethodPaths() const;
  /// The look at each of PlannedMethodPaths, taken by Prepare. @throw Error as Planned.
  const std::vector<platform::PathLook>& PlannedMethodLooks() const;

 private:
  /// The run's plan: made once, read by the builders and the exports.
  struct RunPlan {
    PlannedTransitions list;
    MethodPlan plan;
    std::vector<std::string> paths;
    std::vector<platform::PathLook> looks;
  };
  void run(bool save);
  const RunPlan& prepared() const;
  MProcPrefs& prefs() const;

  std::shared_ptr<MProcPrefs> m_prefs;
  std::shared_ptr<host::HostApplication> m_app;
  GenerationOptions m_options;
  std::optional<TransformationOffsets> m_offsets;  ///< read, not yet planned
  std::optional<RunPlan> m_plan;
  orvalis::WrittenMethods m_written;
  GenerationProgress* m_progress = nullptr;
};

}  // namespace orvalis
