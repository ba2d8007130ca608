#include "export/TransitionMapSvg.h"

#include <map>
#include <string>

#include "plot/SvgPainter.h"

namespace orvalis {
namespace {

plot::MarkKind kindOf(TransitionSource source) {
  switch (source) {
    case TransitionSource::Parent: return plot::MarkKind::Parent;
    case TransitionSource::CommonNeutralLoss: return plot::MarkKind::CommonNeutralLoss;
    case TransitionSource::CommonFragment: return plot::MarkKind::CommonFragment;
    case TransitionSource::ConjugateLoss: return plot::MarkKind::ConjugateLoss;
  }
  return plot::MarkKind::MassRange;
}

std::string withoutExtension(const std::string& name) {
  const std::string ext = ".dam";
  return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0
             ? name.substr(0, name.size() - ext.size())
             : name;
}

}  // namespace

plot::MapData TransitionMapData(const TransitionList& list) {
  plot::MapData data;
  const auto& rows = list.rows;
  const auto n = rows.size();
  const bool ida = list.inclusionList;
  data.title = list.name + " \xE2\x80\x94 " + std::to_string(n) +
               (ida ? (n == 1 ? " inclusion entry" : " inclusion entries") : (n == 1 ? " transition" : " transitions"));
  data.series.push_back(list.name);
  std::map<int32_t, int32_t> seriesOfMolecule;  // offset index -> series
  std::map<std::string, std::size_t> methodOfFile;  // method file -> index into data.methods
  for (std::size_t i = 0; i < n; ++i) {
    const auto& r = rows[i];
    plot::MapPoint p;
    p.q1 = r.transition.Q1;
    p.q3 = ida ? r.transition.Q1 : r.transition.Q3;
    p.kind = ida ? plot::MarkKind::InclusionEntry : kindOf(r.origin.source);
    if (!r.molecule.isParent()) {
      auto [it, added] = seriesOfMolecule.emplace(r.molecule.offsetIndex, static_cast<int32_t>(data.series.size()));
      if (added) data.series.push_back(r.molecule.name);
      p.series = it->second;
    }
    p.tip = ida ? r.molecule.name + ": " + ExportNumber(r.transition.Q1)
                : r.molecule.name + " \xE2\x86\x92 " + r.productName + ": " + ExportNumber(r.transition.Q1) +
                      " \xE2\x86\x92 " + ExportNumber(r.transition.Q3) + ", CE " + ExportNumber(r.transition.CE);
    p.tip += " (" + withoutExtension(r.method) + ")";
    data.points.push_back(std::move(p));
    // A method's rows need not be adjacent: molecules kept together fill the methods first-fit.
    auto [method, added] = methodOfFile.emplace(r.method, data.methods.size());
    if (added) data.methods.push_back({withoutExtension(r.method), {}});
    data.methods[method->second].points.push_back(i);
  }
  return data;
}

std::string TransitionsAsSvg(const TransitionList& list) {
  return plot::transitionMapSvg(TransitionMapData(list), plot::kFileWidth, plot::kFileHeight);
}

}  // namespace orvalis
