#pragma once
// A drug's structure and the sites a pattern finds in it: the one room that talks to RDKit,
// behind a plain interface so that the rest of the layer (and its callers) compile without it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "structure/MoleculeGraph.h"

namespace structure {

/// Element symbol -> number of atoms (hydrogens included).
using ElementCounts = std::map<std::string, int>;

/// A formula in Hill order (C, H, then the others alphabetically; without carbon all
/// alphabetically), counts of 1 left out: {C:2, H:4, O:1} -> "C2H4O". Zero counts are left out.
std::string HillFormula(const ElementCounts& counts);

/// The most atoms a structure may hold, explicit hydrogens included: far beyond any drug, and well
/// short of the sizes at which RDKit's stereo perception takes seconds (its time grows with the
/// cube of a chain's length: 3,000 atoms in a row take half a minute).
inline constexpr unsigned int kMaxAtoms = 1000;

class SitePattern;

/// One disconnected part of a structure: the drug, a salt's counter-ion, a hydrate's water.
struct StructureFragment {
  ElementCounts elements;  ///< its atoms, implicit hydrogens included
  int heavyAtoms = 0;      ///< its atoms other than hydrogen
  int charge = 0;          ///< the sum of its atoms' formal charges
  std::string unwritable;  ///< the first atom a formula cannot write ("[2H]", "*"), or empty
};

/// From now on, molfiles are read in this process only, without the child that first reads each
/// one and takes with it what RDKit loses on a text it refuses: for the fuzz target, whose
/// coverage and speed a child per input would cost. @throw nothing
void readMolfilesInProcess(bool inProcess) noexcept;

/// A structure read and sanitized by RDKit.
class Molecule {
 public:
  /// @throw platform::Error (InvalidArgument) with RDKit's reason when the text is no structure,
  /// or when it holds more than kMaxAtoms atoms.
  static Molecule FromSmiles(const std::string& smiles);
  /// A molfile's text (V2000 or V3000). @throw platform::Error as FromSmiles; also when a V3000
  /// block declares more than kMaxAtoms atoms.
  static Molecule FromMolBlock(const std::string& molBlock);

  Molecule(Molecule&&) noexcept;
  Molecule& operator=(Molecule&&) noexcept;
  ~Molecule();

  /// Atoms other than hydrogen.
  int HeavyAtomCount() const;
  /// Every atom of the structure, implicit hydrogens included.
  ElementCounts Elements() const;
  /// The structure's disconnected parts, in the order of their first atoms.
  std::vector<StructureFragment> Fragments() const;
  /// The heavy atoms and their bonds, hydrogens counted on the atoms that hold them.
  MoleculeGraph Graph() const;

 private:
  struct Impl;
  explicit Molecule(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
  friend class SitePattern;

/// From now on, molfiles are read in this process only, without the child that first reads each
/// one and takes with it what RDKit loses on a text it refuses: for the fuzz target, whose
/// coverage and speed a child per input would cost. @throw nothing
void readMolfilesInProcess(bool inProcess) noexcept;
};

/// One SMARTS pattern, compiled once and matched against many structures.
class SitePattern {
 public:
  /// @throw platform::Error (InvalidArgument) when RDKit cannot read the SMARTS.
  explicit SitePattern(const std::string& smarts);
  SitePattern(SitePattern&&) noexcept;
  SitePattern& operator=(SitePattern&&) noexcept;
  ~SitePattern();

  /// The distinct places the pattern matches: matches on the same set of atoms count once.
  int CountSites(const Molecule& molecule) const;

  /// Per distinct place, its atoms' indices in the pattern's atom order (the first is the atom
  /// that reacts), in the order CutOffParts gives them.
  std::vector<std::vector<int>> Sites(const Molecule& molecule) const;

  /// The two sides of a cut bond.
  struct CutParts {
    ElementCounts atCut;      ///< the atoms reached from atom :1 without crossing the bond
    ElementCounts acrossCut;  ///< the atoms reached from atom :2 (another fragment, a salt's ion, in neither)
  };

  /// For a pattern whose atoms :1 and :2 are bonded: per site, the two sides of that bond once
  /// it is cut; nothing for a site whose bond lies in a ring, where the cut leaves one piece.
  /// @throw platform::Error (InvalidArgument) when the pattern maps no atoms 1 and 2.
  std::vector<std::optional<CutParts>> CutOffParts(const Molecule& molecule) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace structure
