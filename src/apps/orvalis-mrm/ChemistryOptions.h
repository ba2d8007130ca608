#pragma once
// The options of generate and transitions beyond the dialog's fields: formulas and adducts,
// charges, conjugate losses, predicted CEs, molecules kept together. None is stored in the
// settings file; without them a run is the dialog's.

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "generation/GenerationOptions.h"
#include "generation/LaunchCheck.h"
#include "platform/LocaleNumbers.h"

namespace orvalis_mrm {

struct ChemistryOptions {
  std::optional<std::string> parentFormula;  ///< --parent-formula
  std::optional<std::string> adduct;         ///< --adduct
  std::optional<int> charge;                 ///< --charge
  std::optional<int> productCharge;          ///< --product-charge
  std::optional<std::string> conjugateLoss;  ///< --conjugate-loss on|off
  std::optional<std::string> cePredict;      ///< --ce-predict SLOPE,INTERCEPT
  bool cePredictAll = false;                 ///< --ce-predict-all
  bool keepMoleculesTogether = false;        ///< --keep-molecules-together
  /// The structure's neutral formula, which stands in for --parent-formula when that is not given.
  std::optional<std::string> structureFormula;
  /// The option that gave the structure (--smiles, --molfile), for messages; empty without one.
  std::string structureOption;
};

/// Adds the options to a command (generate or transitions alike).
void addChemistryOptions(CLI::App* cmd, ChemistryOptions& o);

/// The generation's options from the command line. Fills in what they decide of the dialog's
/// fields: the parent m/z from the formula (--parent-formula, else the structure's) when
/// `parentGiven` is false, and for fragments given
/// without a CE under --ce-predict the CE predicted at the parent's m/z (what the parent's own
/// transition gets). @throw CLI::ValidationError for options that contradict each other,
/// platform::Error for a parent m/z that disagrees with --parent-formula, or with the structure's
/// formula under a given --adduct, or an adduct the parent cannot carry. A given parent m/z that
/// the structure's formula gives under no common adduct of the charge is warned of, and the run
/// goes on without formulas, as it went before the structure gave one.
orvalis::GenerationOptions resolveChemistryOptions(const ChemistryOptions& o, bool parentGiven,
                                                   orvalis::LaunchInput& in, const platform::NumberLocale& locale);

}  // namespace orvalis_mrm
