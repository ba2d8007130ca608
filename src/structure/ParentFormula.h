#pragma once
// The parent's neutral formula as its structure gives it: the largest fragment, neutralised.

#include <string>
#include <vector>

#include "structure/StructureSites.h"

namespace structure {

/// What a structure says of the parent's formula.
struct ParentFormula {
  std::string formula;               ///< neutral, in Hill order; empty when no formula can write it
  std::string reason;                ///< why there is none ("it holds [2H]"), else empty
  std::vector<std::string> leftOut;  ///< the other fragments' formulas as drawn, charges left off
};

/// The fragment with the most heavy atoms (then the most atoms; the first of equals) is the drug:
/// a salt's counter-ion or a hydrate's water is not. Its net formal charge is taken as protons
/// gained or lost, so that a protonated amine or a carboxylate gives the neutral molecule, and a
/// quaternary ammonium the molecule one proton lighter, whose [M+H]+ is the cation as drawn.
ParentFormula parentFormulaOf(const std::vector<StructureFragment>& fragments);

}  // namespace structure
