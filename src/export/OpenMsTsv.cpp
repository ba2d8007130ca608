#include "export/OpenMsTsv.h"

#include <sstream>
#include <vector>

#include "export/DelimitedLine.h"

namespace orvalis {

void WriteTransitionsOpenMs(const TransitionRows& rows, std::ostream& out) {
  DelimitedLines lines(out, '\t');
  RowColumns columns;
  const auto header = [&](const RowColumns& c) {
    columns = c;
    std::vector<const char*> names = {"PrecursorMz", "ProductMz", "PrecursorCharge", "ProductCharge", "LibraryIntensity",
                                      "NormalizedRetentionTime", "CompoundName"};
    if (c.formulas) names.push_back("SumFormula");
    if (c.adducts) names.push_back("Adducts");
    for (const char* name : {"CollisionEnergy", "TransitionGroupId", "TransitionId", "Decoy", "Annotation"})
      names.push_back(name);
    lines.line(names);
  };
  const bool inclusionList = rows.inclusionList();
  rows.read(RowKind::Targets, header, [&](const TransitionRow& r) {
    lines.number(r.transition.Q1);
    lines.number(r.transition.Q3);
    lines.integer(r.precursorCharge());
    lines.integer(r.fragmentCharge());
    lines.field("1");  // no library: every transition weighs the same
    lines.field(kOpenMsNoRetentionTime);
    // OpenMS splits lines at TABs and line ends: names go as export text.
    lines.textField(r.molecule.name);
    if (columns.formulas) lines.textField(r.formula ? std::string_view(*r.formula) : std::string_view());
    if (columns.adducts) lines.textField(r.adduct ? std::string_view(*r.adduct) : std::string_view());
    // An inclusion entry has no collision energy; OpenMS reads an empty cell as none.
    if (inclusionList)
      lines.field({});
    else
      lines.number(r.transition.CE);
    lines.field(PrecursorId(r));
    lines.field(r.id);
    lines.field("0");
    lines.textField(r.note);
    lines.endLine();
  });
  lines.flush();
}

std::string TransitionsAsOpenMs(const TransitionList& list) {
  std::ostringstream out;
  WriteTransitionsOpenMs(TransitionRows(list), out);
  return std::move(out).str();
}

}  // namespace orvalis
