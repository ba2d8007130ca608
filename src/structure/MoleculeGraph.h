#pragma once
// A structure's heavy atoms and bonds as plain values, for the work that walks the graph
// (in-silico cleavage, site reactivity) without RDKit's headers.

#include <cstdint>
#include <vector>

namespace structure {

/// One heavy atom; its index is the atom's index in the structure (as SitePattern::Sites gives it).
struct GraphAtom {
  int element = 0;         ///< atomic number; 1 for an explicit hydrogen, folded into its neighbour
  int hydrogens = 0;       ///< hydrogens bound to it, implicit and explicit
  int charge = 0;          ///< formal charge
  bool aromatic = false;   ///< in an aromatic ring, as RDKit perceives it
  bool inRing = false;     ///< in any ring
};

/// One bond between two heavy atoms.
struct GraphBond {
  int a = 0;               ///< first atom's index
  int b = 0;               ///< second atom's index
  int order = 1;           ///< 1, 2 or 3; aromatic bonds are 4
  bool inRing = false;     ///< in any ring
  /// An aromatic bond (as RDKit perceives it) that breaks in the collision cell as a chain's
  /// does: in one ring only, a cross-conjugated one with an exocyclic C=O (a pyranone, pyridone or
  /// coumarin) or an azole with three or more nitrogens, which loses N2 (a triazole, a tetrazole).
  bool opens = false;
};

/// The heavy-atom graph of a structure.
struct MoleculeGraph {
  std::vector<GraphAtom> atoms;  ///< every atom, explicit hydrogens included (element 1, no bonds here)
  std::vector<GraphBond> bonds;  ///< bonds between heavy atoms only
  /// Per atom, the indices into `bonds` of its bonds.
  std::vector<std::vector<int>> atomBonds;
};

}  // namespace structure
