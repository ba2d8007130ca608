#include "structure/ParentFormula.h"

#include <cstdlib>
#include <numeric>

namespace structure {

namespace {
int atomCount(const StructureFragment& f) {
  return std::accumulate(f.elements.begin(), f.elements.end(), 0, [](int n, const auto& e) { return n + e.second; });
}
}  // namespace

ParentFormula parentFormulaOf(const std::vector<StructureFragment>& fragments) {
  ParentFormula result;
  if (fragments.empty()) return {{}, "it holds no atom", {}};
  std::size_t drug = 0;
  for (std::size_t k = 1; k < fragments.size(); ++k) {
    const auto& f = fragments[k];
    const auto& best = fragments[drug];
    if (f.heavyAtoms > best.heavyAtoms || (f.heavyAtoms == best.heavyAtoms && atomCount(f) > atomCount(best))) drug = k;
  }
  for (std::size_t k = 0; k < fragments.size(); ++k)
    if (k != drug) result.leftOut.push_back(HillFormula(fragments[k].elements));
  const StructureFragment& f = fragments[drug];
  if (!f.unwritable.empty()) {
    result.reason = "it holds " + f.unwritable + ", which a formula of elements cannot write";
    return result;
  }
  ElementCounts neutral = f.elements;
  const int hydrogens = neutral.count("H") ? neutral.at("H") : 0;
  if (hydrogens - f.charge < 0) {
    result.reason = "its charge +" + std::to_string(f.charge) + " is more than the hydrogens it could lose";
    return result;
  }
  neutral["H"] = hydrogens - f.charge;
  result.formula = HillFormula(neutral);
  return result;
}

}  // namespace structure
