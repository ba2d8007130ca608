#pragma once
// What the method viewer and `velmora method show --plot` show of a method: its mass ranges and
// inclusion entries as table rows, and its MRM transitions and inclusion masses as a Q1/Q3 map.

#include <string>
#include <vector>

#include "host/sim/MethodObjects.h"
#include "plot/TransitionMap.h"

namespace velmora {

/// One mass range of one experiment.
struct RangeRow {
  int period = 0;            ///< period index
  int experiment = 0;        ///< experiment index within the period
  std::string scan;          ///< scan type's name ("MRM", "Q1 scan", ...)
  int index = 0;             ///< mass range index within the experiment
  double q1 = 0;             ///< Q1 m/z
  double middle = 0;         ///< middle mass
  double q3 = 0;             ///< Q3 m/z
  double dwell = 0;          ///< ms
  std::string ce;            ///< "35.0", "20.0-40.0" (start to stop), "-" without a CE parameter
  bool mrm = false;          ///< the experiment is an MRM experiment
};

/// One inclusion-list entry of an IDA period.
struct InclusionRow {
  int period = 0;   ///< period index
  int index = 0;    ///< entry index
  double mass = 0;  ///< m/z
  int a = 0, b = 0, c = 0;  ///< its further values
};

/// Every mass range of every MS period, in file order.
std::vector<RangeRow> methodRangeRows(const host::sim::AcqMethod& method);
/// Every inclusion entry of every IDA period, in file order.
std::vector<InclusionRow> methodInclusionRows(const host::sim::AcqMethod& method);

/// The map: one series and one band per MRM experiment (its ranges as marks), and per IDA
/// period's inclusion list (its masses drawn at Q3 = Q1); `name` heads the title.
plot::MapData methodMapData(const host::sim::AcqMethod& method, const std::string& name);

/// A number with a fixed count of decimals and a point, as `velmora method show` prints it.
std::string fixedText(double value, int decimals);
/// The CE column's text of a mass range.
std::string ceText(const host::sim::MassRange& range);

}  // namespace velmora
