#pragma once
// How readily a reaction takes each of its sites, from the reacting atom's neighbourhood (the
// usual orders of site-of-metabolism reactivity), and the atoms a reaction at a site changes.

#include <vector>

#include "structure/MoleculeGraph.h"
#include "structure/TransformationRules.h"

namespace structure {

/// A site's relative reactivity for its rule: 1 for a plain site, more for one the enzymes take
/// first (an activated aromatic position, a benzylic carbon, a thioether's sulfur), less for one
/// they seldom take (a deactivated ring, a crowded position). Only ratios within a row count.
double SiteReactivity(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site);

/// The atoms whose atoms or hydrogens the reaction at `site` changes: for a loss whose part
/// leaves across the bond between the site's first two atoms (a dealkylation), that part; for any
/// other loss, the site's atoms; for a gain, the reacting atom (the first).
std::vector<int> ChangedAtoms(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site);

}  // namespace structure
