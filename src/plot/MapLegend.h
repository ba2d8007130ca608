#pragma once
// The map's legend: the kinds' marker shapes, then each series' colour with its name whole,
// wrapped over as many lines as it needs (a metabolite after the drug's line as "+ its
// transformation"), folded into columns beside the plot.

#include <vector>

#include "plot/TransitionMap.h"

namespace plot {

/// The legend's lines laid out from (0, 0), and how much room they take.
struct LegendPlan {
  std::vector<LegendEntry> entries;  ///< in order: the kinds present, then the series
  int columns = 0;                   ///< columns the entries fold into
  double width = 0;                  ///< from the first swatch to the end of the widest last column
};

/// The legend of `data` in at most `maxHeight` x `maxWidth`. Columns hold kLegendRowsPerColumn
/// lines, longer ones only when the columns would not fit across; the entries beyond what fits
/// are counted in a last line ("+ N more"). An entry is never split between two columns.
LegendPlan planLegend(const MapData& data, double maxHeight, double maxWidth);

/// Moves an entry by (dx, dy), once the plot's place is known.
void moveLegendEntry(LegendEntry& e, double dx, double dy);

}  // namespace plot
