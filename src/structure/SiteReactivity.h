#pragma once
// How readily a reaction takes each of its sites, from the reacting atom's neighbourhood (the
// usual orders of site-of-metabolism reactivity), and the atoms a reaction at a site changes.

#include <vector>

#include "chemistry/MoleculeFormula.h"
#include "structure/MoleculeGraph.h"
#include "structure/TransformationRules.h"

namespace structure {

/// A site's relative reactivity for its rule: 1 for a plain site, more for one the enzymes take
/// first (an activated aromatic position, a benzylic carbon, a thioether's sulfur), less for one
/// they seldom take (a deactivated ring, a crowded position). Only ratios within a row count.
double SiteReactivity(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site);

/// The atoms whose atoms or hydrogens the reaction at `site` changes, for a row of net change
/// `change`: for a gain, the reacting atom (the first); for an oxidation that gains oxygen and
/// loses hydrogen, the site's first carbon; for a loss of a group that a hydrogen
/// replaces (a dealkylation, an ester's or amide's hydrolysis), that group; for a cut-off that
/// also gains, the site and the part that leaves; for any other loss, the site's atoms.
std::vector<int> ChangedAtoms(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site,
                              const chemistry::MoleculeFormula& change);

/// Whether a fragment that holds the reaction's site may show the change undone as well: an
/// acetyl on an aryl amine or phenol leaves again as ketene, and the hydrogens put on a C=C next
/// to an aromatic ring leave again as H2, re-forming the conjugated ion. Such a fragment shows
/// both its shifted and its unchanged product.
bool GivenBackInCollision(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site);

}  // namespace structure
