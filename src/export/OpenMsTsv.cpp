#include "export/OpenMsTsv.h"

#include <algorithm>

#include "export/DelimitedLine.h"
#include "export/ExportText.h"

namespace orvalis {
std::string TransitionsAsOpenMs(const TransitionList& list) {
  const auto targets = Targets(list);
  const bool formulas = std::any_of(targets.begin(), targets.end(), [](const auto& r) { return r.formula.has_value(); });
  const bool adducts = std::any_of(targets.begin(), targets.end(), [](const auto& r) { return r.adduct.has_value(); });

  std::vector<std::string> header = {"PrecursorMz", "ProductMz", "PrecursorCharge", "ProductCharge", "LibraryIntensity",
                                     "NormalizedRetentionTime", "CompoundName"};
  if (formulas) header.emplace_back("SumFormula");
  if (adducts) header.emplace_back("Adducts");
  for (const char* name : {"CollisionEnergy", "TransitionGroupId", "TransitionId", "Decoy", "Annotation"})
    header.emplace_back(name);

  DelimitedLines out('\t');
  out.add(header);
  for (const auto& r : targets) {
    std::vector<std::string> line = {ExportNumber(r.transition.Q1),
                                     ExportNumber(r.transition.Q3),
                                     std::to_string(r.precursorCharge()),
                                     std::to_string(r.fragmentCharge()),
                                     "1",  // no library: every transition weighs the same
                                     kOpenMsNoRetentionTime,
                                     ExportText(r.molecule.name)};
    if (formulas) line.push_back(ExportText(r.formula.value_or("")));
    if (adducts) line.push_back(ExportText(r.adduct.value_or("")));
    // An inclusion entry has no collision energy; OpenMS reads an empty cell as none.
    line.push_back(list.inclusionList ? std::string() : ExportNumber(r.transition.CE));
    line.push_back(PrecursorId(r));
    line.push_back(r.id);
    line.emplace_back("0");
    line.push_back(ExportText(r.note));
    out.add(line);
  }
  return out.text();
}

}  // namespace orvalis
