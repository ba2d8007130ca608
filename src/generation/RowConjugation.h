#pragma once
// Which phase II conjugate a table row's change holds, read from its formula: the conjugate and
// the change left beside it (the phase I step of a two-step row, nothing for a plain conjugate).

#include <optional>
#include <string>
#include <vector>

#include "chemistry/ConjugateLosses.h"
#include "chemistry/MoleculeFormula.h"

namespace orvalis {

/// A row recognised as a conjugate.
struct RowConjugation {
  std::string_view conjugate;                   ///< "glucuronide", as the conjugate table names it
  chemistry::MoleculeFormula added;             ///< the group the conjugation added
  chemistry::MoleculeFormula rest;              ///< the row's change less that group: its intermediate's change
  std::vector<const chemistry::ConjugateLoss*> losses;  ///< the losses of that conjugate, in table order
};

/// The row's change (count x formula, as the table holds them) read as a conjugate: one whose
/// group the change holds, the rest short of nothing but carbon and hydrogen (a dealkylation or a
/// dehydrogenation before the conjugation may take those away). Of several, the one whose rest has
/// the fewest atoms other than hydrogen, then the lightest: "C6H8O7" is the glucuronide of a
/// hydroxylation, not a glucoside of "O2-H2", and "C6H10O6" the glucuronide of a reduction, the far
/// more common conjugate, rather than the glucoside of a hydroxylation. nullopt for a change that holds no conjugate (an oxidation, a methylation),
/// a count below 1, or a count or formula that cannot be read.
std::optional<RowConjugation> ConjugationOf(const std::string& count, const std::string& formula);

/// "+ O", "- CH2", "+ O - H2": a change as text for a product's name; "" for none.
std::string ChangeText(const chemistry::MoleculeFormula& change);

}  // namespace orvalis
