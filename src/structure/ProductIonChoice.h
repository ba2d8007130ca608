#pragma once
// Which product ions a metabolite keeps of a parent fragment: the parts of the drug that explain
// the fragment against the sites where the row's change happens, each site weighed by how
// readily the enzymes take it. A fragment whose parts hold the change is written shifted, one
// whose parts hold none of it unchanged, and both where that is not clear; a product that
// cannot exist (atoms the change removes, no ion left) is not written.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "structure/StructureSites.h"
#include "structure/TransformationSuggester.h"

namespace structure {

/// One metabolite's products of one parent fragment.
struct ProductChoice {
  bool unchanged = true;  ///< metabolite -> the fragment unchanged
  bool shifted = true;    ///< metabolite -> the fragment shifted by the change
  std::string reason;     ///< why ("fragment 2 holds the N-methyl: shifted")
  /// Why the unchanged product cannot exist ("its ion C4H10N+ holds N, which the metabolite's
  /// C24H23O3+ lacks"); empty when it can. Such a product is never chosen.
  std::string unchangedImpossible = {};
  /// Why the shifted product cannot exist; empty when it can.
  std::string shiftedImpossible = {};
};

/// The share of the change (by site reactivity, over the fragment's explanations) that must lie
/// inside the fragment, or outside it, before only one of its two products is written.
inline constexpr double kConfidentShare = 0.8;

/// Chooses the products of a drug's metabolites. An interface: the structure module makes it, the
/// program only calls it.
class ProductIonChooser {
 public:
  virtual ~ProductIonChooser() = default;
  /// The products of the metabolite `count` times `formula` (the table's grammar) from the
  /// parent fragment of slot `slot` (0..4) at m/z `fragment`.
  virtual ProductChoice Choose(int count, std::string_view formula, int slot, double fragment) const = 0;
};

/// A chooser over `molecule` and the rows the structure allows (TransformationSuggester), for
/// product ions of charge `productCharge` (its sign the mode).
std::unique_ptr<ProductIonChooser> MakeProductIonChooser(const Molecule& molecule, std::vector<Suggestion> rows,
                                                         int productCharge);

}  // namespace structure
