#pragma once
// The transitions a run plans, as values: built once from the offsets, the preferences and the
// options, then read by the method builders and the exports.

#include <cstdint>
#include <string>
#include <vector>

#include "chemistry/MoleculeFormula.h"
#include "generation/ExactPairSet.h"
#include "generation/GenerationOptions.h"
#include "generation/TransformationOffsets.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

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
  int32_t offsetIndex = -1;    ///< index into the offsets' rows for a metabolite, -1 for the parent
  int32_t fragmentSlot = -1;   ///< fragment slot 0..4 of an MRM run, -1 in IDA runs
};

/// A metabolite's transition that cannot exist, left out of the list.
struct ImpossibleTransition {
  TransitionOrigin origin;  ///< the metabolite and the product it would have measured
  double Q1 = 0;            ///< precursor m/z
  double Q3 = 0;            ///< product m/z
  std::string why;          ///< "at or below m/z 0", ...
};

/// The planned transitions of one run with what they were planned from.
struct PlannedTransitions {
  TransformationOffsets offsets;            ///< the rows the metabolites come from
  GenerationOptions options;                ///< what the run added to the plug-in's arithmetic
  std::vector<Transition> transitions;      ///< in the order added, repeated (Q1, Q3) pairs dropped
  std::vector<TransitionOrigin> origins;    ///< origin of each transition, same index
  /// With a parent formula: each metabolite's formula, same index as the offsets' rows.
  std::vector<chemistry::MoleculeFormula> formulas;
  /// With a product judge in an MRM run: its reason for row k and slot s at k * kFragmentSlots + s.
  std::vector<std::string> productReasons;
  /// The product of each conjugate-loss transition, in list order ("parent", "parent + O",
  /// "precursor - C5H7NO3").
  std::vector<std::string> conjugateProducts;
  /// With leaveOutImpossible: the transitions left out, in the order they would have come.
  std::vector<ImpossibleTransition> impossible;

  /// "The parent", or "Metabolite " and the transformation's name (or its offset) in quotes.
  std::string moleculeName(int32_t offsetIndex) const { return offsets.moleculeName(offsetIndex); }
  /// Why a metabolite's transition is there, from the drug's structure ("" without a judge).
  std::string reasonOf(const TransitionOrigin& origin) const;
};

/// Builds the transition list of a run: the parent's transitions and each metabolite's, first
/// (Q1, Q3) pair wins.
class TransitionListBuilder {
 public:
  TransitionListBuilder(const MProcPrefs& prefs, GenerationOptions options);

  /// The whole list from `offsets`: MRM runs slot by slot (parent, then every metabolite), then
  /// the conjugate losses; IDA runs the parent and every metabolite's Q1.
  /// @throw Error when a metabolite's formula would hold fewer than 0 atoms of an element, or
  /// its transformation's count or formula cannot be read (only with a parent formula).
  PlannedTransitions build(TransformationOffsets offsets) &&;

  /// Adds parent -> q3 unless the pair is stored already (for tools and tests).
  void addTransition(double q1, double q3, double ce);
  /// What was added so far.
  const std::vector<Transition>& transitions() const { return m_list.transitions; }

 private:
  void addMetaboliteTransitions(double parent, double fragment, double ce);
  /// False when the pair is stored already.
  bool add(double q1, double q3, double ce, const TransitionOrigin& origin);
  /// True when a metabolite's transition can exist, else it is listed as impossible. `sameCharge`:
  /// the product keeps the precursor's charge (a conjugate's loss).
  bool possible(double q1, double q3, const TransitionOrigin& origin, bool sameCharge);
  void buildMetaboliteFormulas();
  void addConjugateLosses(double parent, double ce);

  const MProcPrefs& m_prefs;
  PlannedTransitions m_list;
  /// The offsets alone: the metabolite loop reads them in a row.
  std::vector<double> m_offsets;
  /// With an offset judge: whether each row's shifted product is plausible; empty without one.
  std::vector<uint8_t> m_shiftedPlausible;
  /// Each offset over |charge| and |product charge|; empty when the charge is 1 (the offset itself).
  std::vector<double> m_q1Shifts;
  std::vector<double> m_q3Shifts;
  /// Exact (Q1, Q3) keys of the stored transitions that can match a later one (no NaN).
  ExactPairSet m_seen;
  /// Fragment slot of the transitions being added (-1 outside the MRM fragment loop).
  int32_t m_currentSlot = -1;
  /// Whether the transitions being added take the predicted CE.
  bool m_predictCe = false;
};

}  // namespace orvalis
