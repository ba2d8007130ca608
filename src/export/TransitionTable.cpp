#include "export/TransitionTable.h"

#include "export/DelimitedLine.h"

namespace orvalis {
namespace {

const char* sourceText(TransitionSource s) {
  switch (s) {
    case TransitionSource::Parent: return "parent";
    case TransitionSource::CommonNeutralLoss: return "common neutral loss";
    case TransitionSource::CommonFragment: return "common fragment";
  }
  return "";
}

}  // namespace

std::string TransitionsAsTsv(const TransitionList& list) {
  DelimitedLines out('\t');
  out.add(kTransitionTableColumns);
  for (const auto& r : list.rows)
    out.add({r.method, ExportNumber(r.transition.Q1), ExportNumber(r.transition.Q3), ExportNumber(r.transition.CE),
             sourceText(r.origin.source), r.molecule.isParent() ? std::string() : r.molecule.transformation,
             r.productName});
  return out.text();
}

}  // namespace orvalis
