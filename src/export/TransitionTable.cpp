#include "export/TransitionTable.h"

#include <algorithm>
#include <vector>

#include "export/DelimitedLine.h"

namespace orvalis {
namespace {

const char* sourceText(TransitionSource s) {
  switch (s) {
    case TransitionSource::Parent: return "parent";
    case TransitionSource::CommonNeutralLoss: return "common neutral loss";
    case TransitionSource::CommonFragment: return "common fragment";
    case TransitionSource::ConjugateLoss: return "conjugate loss";
  }
  return "";
}

}  // namespace

std::string TransitionsAsTsv(const TransitionList& list) {
  // The formula and charge columns only where the run knows them: without, the table is as ever.
  const auto& rows = list.rows;
  const bool formulas = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.formula.has_value(); });
  const bool charges = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.charge.has_value(); });
  std::vector<std::string> header(kTransitionTableColumns.begin(), kTransitionTableColumns.end());
  if (formulas) header.insert(header.end(), kTransitionTableFormulaColumns.begin(), kTransitionTableFormulaColumns.end());
  if (charges) header.insert(header.end(), kTransitionTableChargeColumns.begin(), kTransitionTableChargeColumns.end());
  DelimitedLines out('\t');
  out.add(header);
  for (const auto& r : rows) {
    std::vector<std::string> line{r.method,
                                  ExportNumber(r.transition.Q1),
                                  ExportNumber(r.transition.Q3),
                                  ExportNumber(r.transition.CE),
                                  r.reason.empty() ? std::string(sourceText(r.origin.source))
                                                   : sourceText(r.origin.source) + (": " + r.reason),
                                  r.molecule.isParent() ? std::string() : r.molecule.transformation,
                                  r.productName};
    if (formulas) line.insert(line.end(), {r.formula.value_or(""), r.adduct.value_or("")});
    if (charges) line.insert(line.end(), {std::to_string(r.precursorCharge()), std::to_string(r.fragmentCharge())});
    out.add(line);
  }
  return out.text();
}

}  // namespace orvalis
