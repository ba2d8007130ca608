#pragma once
// The generation object of one run: reads the transformation offsets, builds the transition list
// and writes the new MRM methods or the IDA method through the host.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chemistry/MoleculeFormula.h"
#include "generation/ExactPairSet.h"
#include "generation/GenerationOptions.h"
#include "generation/MethodPlan.h"
#include "generation/PathLook.h"
#include "generation/GenerationProgress.h"
#include "host/HostAcqMethod.h"
#include "host/HostApplication.h"
#include "host/HostMassRange.h"
#include "host/HostMsMethod.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

/// Prefix put in front of every failure of a run.
inline constexpr const char* kGetAndProcessPrefix = ":GetAndProcess   ";

/// One MRM transition (in IDA runs only Q1 is used).
struct Transition {
  double Q1 = 0;  ///< precursor m/z
  double Q3 = 0;  ///< product m/z
  double CE = 0;  ///< collision energy
};

/// What a stored transition stands for: the parent's own, or a metabolite's.
enum class TransitionSource {
  Parent,            ///< parent -> fragment (IDA: parent -> parent)
  CommonNeutralLoss, ///< metabolite -> fragment shifted by the offset
  CommonFragment,    ///< metabolite -> the parent's fragment unchanged
  ConjugateLoss,     ///< metabolite -> the parent itself (the whole conjugate lost)
};

/// Where a stored transition came from (kept beside the list, for reports and exports).
struct TransitionOrigin {
  TransitionSource source = TransitionSource::Parent;  ///< kind of transition
  int32_t offsetIndex = -1;    ///< index into Offsets() for a metabolite, -1 for the parent
  int32_t fragmentSlot = -1;   ///< fragment slot 0..4 of an MRM run, -1 in IDA runs
};

/// A used line of the transformations file left out of the offsets: an earlier used line has
/// the same offset at one decimal, and the run keeps the first.
struct CoincidentRow {
  int32_t row = 0;     ///< its line in the file, 1 for the first after the title line
  std::string name;    ///< its name (field 6)
  double offset = 0;   ///< its mass offset
};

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

  /// The transitions of the run so far, in the order added.
  const std::vector<Transition>& Transitions() const { return m_transitions; }
  /// The distinct offsets stored by LoadTransformationOffsets.
  const std::vector<double>& Offsets() const { return m_offsets; }
  /// The paths written by the last GetAndProcess (or that TrialRun would write), in order.
  const std::vector<std::string>& WrittenMethods() const { return m_written; }
  /// The number of transitions (IDA: inclusion entries the host took) of each written method.
  const std::vector<int32_t>& WrittenCounts() const { return m_writtenCounts; }
  /// Origin of each entry of Transitions(), same index.
  const std::vector<TransitionOrigin>& Origins() const { return m_origins; }
  /// The name (field 6) of the line each entry of Offsets() was read from, same index.
  const std::vector<std::string>& OffsetNames() const { return m_offsetNames; }
  /// The gain/loss count (field 3) of that line, as written.
  const std::vector<std::string>& OffsetCounts() const { return m_offsetCounts; }
  /// The formula (field 4) of that line, as written.
  const std::vector<std::string>& OffsetFormulas() const { return m_offsetFormulas; }
  /// The line (1 for the first after the title line) each entry of Offsets() was read from.
  const std::vector<int32_t>& OffsetRows() const { return m_offsetRows; }
  /// The used lines left out because an earlier one has the same offset at one decimal, in order.
  const std::vector<CoincidentRow>& CoincidentRows() const { return m_coincidentRows; }

  /// Who hears of each method as it is saved (not owned; nullptr: nobody).
  void SetProgress(GenerationProgress* progress) { m_progress = progress; }

  /// The judgement of each entry of Offsets(), same index; empty without a judge.
  const std::vector<OffsetJudgement>& OffsetJudgements() const { return m_judgements; }

  /// The first step of GetAndProcess, without the prefix: LoadTransformationOffsets, taken
  /// once. Later calls, BuildTransitionList and GetAndProcess keep the offsets read; a read that
  /// failed is tried again by the next. @throw Error as LoadTransformationOffsets.
  void ReadTransformationOffsets();
  /// Steps of GetAndProcess before the builders: the offsets and the transition list, without
  /// the prefix. Builds the list once: later calls, and GetAndProcess, keep the list built.
  /// @throw Error when a metabolite's formula would hold fewer than 0 atoms of an element, or
  /// its transformation's count or formula cannot be read (only with a parent formula).
  void BuildTransitionList();
  /// The paths the run writes, in order, from the built transition list: MRM the new name, then
  /// the name with " 2", " 3" ... as the maximum per method asks; IDA the new name alone.
  /// @throw Error as PlanMethods.
  std::vector<std::string> PlannedMethodPaths() const;
  /// Refuses a run one of whose planned paths would land on the starter (CheckStarterKept of
  /// LaunchCheck.h). Looks once for one starter, new name and number of methods: GetAndProcess
  /// after the launch check does not look again. @throw Error as CheckStarterKept and PlanMethods.
  void CheckRunKeepsStarter();
  /// The look at each of PlannedMethodPaths (in their order): the one CheckRunKeepsStarter took
  /// for the same starter, name and number of methods, else a new one. @throw Error as PlanMethods.
  std::vector<PathLook> PlannedMethodLooks() const;

  /// What this run adds to the plug-in's generation (set before the run; default: nothing).
  void SetOptions(const GenerationOptions& options) {
    m_options = options;
    m_plan.reset();
  }
  const GenerationOptions& Options() const { return m_options; }
  /// With a parent formula: each metabolite's formula, same index as Offsets() (after the list is built).
  const std::vector<chemistry::MoleculeFormula>& MetaboliteFormulas() const { return m_formulas; }
  /// How the built list splits into MRM methods of at most MaxMRM (>= 1) transitions. Made once
  /// and kept while the list, MaxMRM and the mode stay as they were: the launch check, the run's
  /// own check, the builder and the exports share one plan.
  /// @throw Error when MaxMRM lies outside 1 to 300 (MRM runs), or when molecules are kept
  /// together and one has more than MaxMRM.
  const MethodPlan& PlanMethods() const;
  /// "The parent", or "Metabolite " and the transformation's name (or its offset) in quotes.
  std::string MoleculeName(int32_t offsetIndex) const;

  // The steps of GetAndProcess, public for tools and tests.
  int32_t LoadTransformationOffsets();
  void AddMetaboliteTransitions(const double& parent, const double& fragment, const double& ce);
  void AddTransition(const double& q1, const double& q3, const double& ce);

 private:
  void run(bool save);
  int64_t methodCount() const;
  std::string methodPath(int64_t methodIndex) const;
  void BuildMrmMethods();
  void SetTransitionCE(host::HostMassRange& massRange, const double& ce);
  void BuildIdaMethod();
  MProcPrefs& prefs() const;
  void addTransition(const double& q1, const double& q3, const double& ce, const TransitionOrigin& origin);
  void buildMetaboliteFormulas();
  void addConjugateLosses(double parent, double ce);
  void setPolarity();

  std::shared_ptr<MProcPrefs> m_prefs;
  std::shared_ptr<host::HostApplication> m_app;
  std::vector<Transition> m_transitions;
  std::vector<double> m_offsets;
  std::shared_ptr<host::HostAcqMethod> m_acqMethod;
  int32_t m_duration = 0;
  std::shared_ptr<host::HostMsMethod> m_msMethod;
  int32_t m_transitionCount = 0;
  std::vector<std::string> m_written;
  std::vector<int32_t> m_writtenCounts;
  std::vector<TransitionOrigin> m_origins;
  std::vector<std::string> m_offsetNames;
  std::vector<std::string> m_offsetCounts;
  std::vector<std::string> m_offsetFormulas;
  std::vector<int32_t> m_offsetRows;
  std::vector<CoincidentRow> m_coincidentRows;
  std::vector<OffsetJudgement> m_judgements;
  /// Exact (Q1, Q3) keys of the stored transitions that can match a later one (no NaN).
  ExactPairSet m_seen;
  /// Fragment slot of the transitions being added (-1 outside the MRM fragment loop).
  int32_t m_currentSlot = -1;
  /// BuildTransitionList has run to its end.
  bool m_listBuilt = false;
  /// ReadTransformationOffsets has run to its end.
  bool m_offsetsRead = false;
  /// What a plan was made for: the list's size, the maximum per method, the mode.
  struct PlanKey {
    std::size_t transitions = 0;
    int64_t perMethod = 0;
    bool inclusionList = false;
    bool operator==(const PlanKey&) const = default;
  };
  PlanKey planKey() const;
  mutable std::optional<MethodPlan> m_plan;  ///< made on first asking (PlanMethods)
  mutable PlanKey m_planKey;
  /// What CheckRunKeepsStarter last found keeping the starter.
  struct StarterCheck {
    std::string starter, newMethod;
    std::size_t methods = 0;
    bool operator==(const StarterCheck&) const = default;
  };
  std::optional<StarterCheck> m_starterKept;
  std::vector<PathLook> m_plannedLooks;  ///< of the paths m_starterKept was found for
  /// The builders save what they build (false in a trial run).
  bool m_save = true;

  GenerationOptions m_options;
  std::vector<chemistry::MoleculeFormula> m_formulas;
  /// Each offset over |charge| and |product charge|; empty when the charge is 1 (the offset itself).
  std::vector<double> m_q1Shifts;
  std::vector<double> m_q3Shifts;
  /// Whether the transitions being added take the predicted CE.
  bool m_predictCe = false;
  GenerationProgress* m_progress = nullptr;
};

}  // namespace orvalis
