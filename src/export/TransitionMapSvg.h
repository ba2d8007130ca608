#pragma once
// The transition list as a picture: the Q1/Q3 map (the parent and each metabolite in a colour of
// its own, a marker per kind, a band per method), as map data and as an SVG document.

#include <string>

#include "export/TransitionList.h"
#include "plot/TransitionMap.h"

namespace orvalis {

/// The map of the list: series 0 the parent, then one per metabolite in order of first use; an
/// IDA run's entries are inclusion masses, drawn at Q3 = Q1.
plot::MapData TransitionMapData(const TransitionList& list);

/// The map as an SVG document of plot::kFileWidth x plot::kFileHeight.
/// @throw std::runtime_error when the XML writer fails.
std::string TransitionsAsSvg(const TransitionList& list);

}  // namespace orvalis
