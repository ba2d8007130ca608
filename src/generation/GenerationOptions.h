#pragma once
// What orvalis-mrm may add to a run beyond the plug-in's own arithmetic: formulas and adducts,
// charges and polarity, conjugate losses, predicted collision energies, molecules kept together.
// The default is the plug-in's run, unchanged.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "chemistry/Adduct.h"
#include "chemistry/CollisionEnergyEquation.h"
#include "chemistry/MoleculeFormula.h"
#include "host/HostMsMethod.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

/// What the drug's structure says of one transformation offset.
struct OffsetJudgement {
  bool shiftedProduct = true;  ///< metabolite -> fragment + offset is plausible (MRM runs)
  std::string reason;          ///< why the offset's transitions are there, for the reports
};

/// Judges one offset from its table line: the offset, and the count, formula and name fields.
using OffsetJudge = std::function<OffsetJudgement(double offset, const std::string& count, const std::string& formula,
                                                  const std::string& name)>;

/// What the structure says of one metabolite's product ions from one parent fragment.
struct ProductJudgement {
  bool unchanged = true;  ///< metabolite -> the fragment unchanged (common fragment) is written
  bool shifted = true;    ///< metabolite -> the fragment shifted by the change (common neutral loss) is written
  std::string reason;     ///< why, for the Source column ("fragment 2 holds the N-methyl: shifted")
  /// Why a product left out cannot exist (empty when it can): with leaveOutImpossible it is
  /// listed with the run's impossible transitions.
  std::string unchangedImpossible = {};
  std::string shiftedImpossible = {};
};
/// Judges a used row (its offset, count, formula and name fields, as the OffsetJudge sees them)
/// for the parent fragment of slot `slot` (0..4) at m/z `fragment`.
using ProductJudge = std::function<ProductJudgement(double offset, const std::string& count,
    const std::string& formula, const std::string& name, int32_t slot, double fragment)>;

struct GenerationOptions {
  /// The parent molecule (neutral); with it every molecule of the run carries a formula, each
  /// metabolite's being the parent's plus its count times its transformation's formula.
  std::optional<chemistry::MoleculeFormula> parentFormula;
  /// The adduct of every molecule's precursor, written beside the formula.
  std::optional<chemistry::Adduct> adduct;
  /// Precursor charge, never 0: a metabolite's m/z lies offset / |charge| from the parent's.
  int32_t charge = 1;
  /// Charge of the fragments: a shifted fragment lies offset / |productCharge| from the parent's.
  int32_t productCharge = 1;
  /// Written into the new methods when set; left as the starter has it otherwise.
  std::optional<host::Polarity> polarity;
  /// In MRM runs, for every used row whose change holds a conjugate (chemistry/ConjugateLosses.h),
  /// metabolite -> what the conjugate's own loss leaves: its aglycone (the parent, or the
  /// intermediate of a two-step row), or the precursor less the neutral it is known to lose.
  bool conjugateLoss = false;
  /// In MRM runs a metabolite's transition that cannot exist (its product at or below m/z 0,
  /// heavier than its precursor ion with the charges counted, or too light to hold what the row
  /// removes) is left out and listed; without it every transition is written, as the plug-in does.
  bool leaveOutImpossible = false;
  /// The CE of transitions whose fragment has none (ceMissing), or of all (cePredictAll).
  std::optional<chemistry::CollisionEnergyEquation> cePredict;
  /// With cePredict: every transition's CE is predicted, given ones included.
  bool cePredictAll = false;
  /// Fragment slots given without a CE; with cePredict their transitions get a predicted one.
  std::array<bool, kFragmentSlots> ceMissing{};
  /// MRM methods are filled first-fit with whole molecules (the parent, or one metabolite).
  bool keepMoleculesTogether = false;
  /// With the drug's structure: each offset judged as it is loaded. Without a judge every offset
  /// gets the transitions the preferences ask for; with one, an MRM run leaves out the shifted
  /// product of an offset judged implausible.
  OffsetJudge offsetJudge;
  /// With the drug's structure: asked once for each used row and fragment slot of an MRM run;
  /// a product is written when the preferences include its kind and the judge keeps it. When
  /// set, it decides the products in place of offsetJudge, whose reason is still reported.
  ProductJudge productJudge;
};

}  // namespace orvalis
