#pragma once
// The map's axes: the data range of each axis, a tick step that its labels leave room for, the
// ticks and their labels where the plot puts them.

#include <string>
#include <utility>
#include <vector>

#include "plot/TransitionMap.h"

namespace plot {

/// Tick marks and the gap to their labels, in pixels.
inline constexpr double kTickLength = 5;
inline constexpr double kTickGap = 4;
/// The least room between two Q1 tick labels.
inline constexpr double kLabelGapX = 14;

/// The range of values an axis shows.
struct Domain {
  double lo = 0, hi = 1;  ///< lowest and highest value
};

/// The range of the points' Q1 (`q1`) or Q3 values, widened around a single value; 0 to 100 when
/// there is none.
Domain domainOf(const std::vector<MapPoint>& points, bool q1);

/// The 1-2-5 step that gives at most `maxTicks` ticks over the range, and its decimals.
std::pair<double, int> niceStep(double span, double maxTicks);

/// Ticks of [lo, hi] at multiples of step (at most 200).
std::vector<double> tickValues(double lo, double hi, double step);

/// A value with `decimals` decimals, never "-0".
std::string fixedText(double v, int decimals);

/// The tick values of an axis and the decimals of their labels.
struct AxisSteps {
  std::vector<double> values;  ///< m/z of each tick, the plot's inset range included
  int decimals = 0;            ///< of every label
};

/// Q3 ticks for a plot `plotHeight` high (the layout's Q3 range and inset set): about one per three
/// and a half lines of labels.
AxisSteps q3Steps(const MapLayout& l, double plotHeight);
/// Q1 ticks for a plot `plotWidth` wide (the layout's Q1 range and inset set): as many as their
/// labels allow side by side.
AxisSteps q1Steps(const MapLayout& l, double plotWidth);

/// The ticks within the plot (the layout's plot placed), their labels left of the Q3 axis and
/// below the Q1 axis.
std::vector<Tick> q3Ticks(const MapLayout& l, const AxisSteps& steps);
std::vector<Tick> q1Ticks(const MapLayout& l, const AxisSteps& steps);

}  // namespace plot
