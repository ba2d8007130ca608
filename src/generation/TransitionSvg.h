#pragma once
// The transition list of a run as a picture: the Q1/Q3 map (parent and metabolites coloured by
// transformation, one marker per kind, a band per method) as map data and as an SVG document.

#include <string>
#include <vector>

#include "generation/TransitionExport.h"
#include "plot/TransitionMap.h"

namespace orvalis {

/// Size of the exported picture in pixels.
inline constexpr double kSvgWidth = 1000;
inline constexpr double kSvgHeight = 700;

/// The map of the rows: series 0 the parent, then one per transformation in order of first use;
/// an IDA run's entries are inclusion masses, drawn at Q3 = Q1.
plot::MapData TransitionMapData(const std::vector<TransitionRow>& rows, const std::string& drugName, bool inclusionList);

/// The map as an SVG document. @throw std::runtime_error when the XML writer fails.
std::string TransitionsAsSvg(const std::vector<TransitionRow>& rows, const std::string& drugName, bool inclusionList);

}  // namespace orvalis
