#include "generation/TransitionSvg.h"

#include <map>

#include "platform/LocaleNumbers.h"
#include "plot/SvgPainter.h"

namespace orvalis {
namespace {

std::string number(double v) { return platform::formatGeneral(v, platform::NumberLocale::english()); }

plot::MarkKind kindOf(TransitionSource source) {
  switch (source) {
    case TransitionSource::Parent: return plot::MarkKind::Parent;
    case TransitionSource::CommonNeutralLoss: return plot::MarkKind::CommonNeutralLoss;
    case TransitionSource::CommonFragment: return plot::MarkKind::CommonFragment;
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

plot::MapData TransitionMapData(const std::vector<TransitionRow>& rows, const std::string& drugName, bool inclusionList) {
  plot::MapData data;
  const auto n = rows.size();
  data.title = drugName + " \xE2\x80\x94 " + std::to_string(n) +
               (inclusionList ? (n == 1 ? " inclusion entry" : " inclusion entries") : (n == 1 ? " transition" : " transitions"));
  data.series.push_back("parent");
  std::map<int32_t, int32_t> seriesOfOffset;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& r = rows[i];
    plot::MapPoint p;
    p.q1 = r.transition.Q1;
    p.q3 = inclusionList ? r.transition.Q1 : r.transition.Q3;
    p.kind = inclusionList ? plot::MarkKind::InclusionEntry : kindOf(r.origin.source);
    if (r.origin.source != TransitionSource::Parent) {
      auto [it, added] = seriesOfOffset.emplace(r.origin.offsetIndex, static_cast<int32_t>(data.series.size()));
      if (added) data.series.push_back(r.precursorName);
      p.series = it->second;
    }
    p.tip = inclusionList ? r.precursorName + ": " + number(r.transition.Q1)
                          : r.precursorName + " \xE2\x86\x92 " + r.productName + ": " + number(r.transition.Q1) +
                                " \xE2\x86\x92 " + number(r.transition.Q3) + ", CE " + number(r.transition.CE);
    p.tip += " (" + withoutExtension(r.method) + ")";
    data.points.push_back(std::move(p));
    if (data.methods.empty() || rows[data.methods.back().first].method != r.method)
      data.methods.push_back({withoutExtension(r.method), i, 0});
    ++data.methods.back().count;
  }
  return data;
}

std::string TransitionsAsSvg(const std::vector<TransitionRow>& rows, const std::string& drugName, bool inclusionList) {
  const auto layout = plot::layoutTransitionMap(TransitionMapData(rows, drugName, inclusionList), kSvgWidth, kSvgHeight);
  plot::SvgPainter svg;
  plot::drawTransitionMap(layout, svg);
  return svg.document();
}

}  // namespace orvalis
