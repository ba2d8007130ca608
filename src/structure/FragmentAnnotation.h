#pragma once
// The parts of a drug that can explain a product ion: the structure cut at one to three bonds
// (ring openings included), each part's ion weighed with the hydrogens that move as it forms.

#include <cstdint>
#include <vector>

#include "structure/MoleculeGraph.h"

namespace structure {

/// The most bonds cut to free one part.
inline constexpr int kMaxCuts = 3;
/// Hydrogens a part's ion may hold beyond its own atoms': the charge's proton and those that move
/// to or from the neutral lost (even-electron ions of [M+H]+ hold 0 to 2 more).
inline constexpr int kLeastHydrogenShift = -2;
inline constexpr int kMostHydrogenShift = 3;
/// Explanations costlier than the best by more than this are left out.
inline constexpr double kCostMargin = 1.0;
/// The least tolerance a product ion's m/z is explained within.
inline constexpr double kLeastTolerance = 0.005;

/// One part of the structure that explains a product ion.
struct FragmentExplanation {
  std::vector<int> atoms;  ///< the part's heavy atoms, ascending
  int cuts = 0;            ///< bonds cut to free it
  int hydrogenShift = 0;   ///< hydrogens its ion holds beyond its atoms' own (the charge's proton included)
  double cost = 0;         ///< the cut bonds' and moved hydrogens' cost: lower is likelier
  double mz = 0;           ///< the ion's m/z
};

/// A drug's parts, found once, matched against any number of product ions.
class FragmentAnnotator {
 public:
  /// `charge`: the product ions' charge (its sign the mode: a proton more or less).
  FragmentAnnotator(const MoleculeGraph& graph, int charge);

  /// The parts whose ion lies within `tolerance` of `mz`, cheapest first, none costlier than the
  /// cheapest by more than kCostMargin. Where none does, the parts whose ion with one heavier
  /// isotope (13C, 34S, 37Cl, 81Br, of an element the part holds) lies there: a fragment picked at
  /// an isotope peak holds the same atoms. Empty when neither does.
  std::vector<FragmentExplanation> Explain(double mz, double tolerance) const;

  /// The tolerance of an m/z as written: half a unit of its last decimal (the shortest text that
  /// reads back as the same double), at least kLeastTolerance.
  static double ToleranceOf(double mz);

  /// Parts found (each connected part freed by at most kMaxCuts cut bonds).
  std::size_t PartCount() const noexcept { return m_parts.size(); }

 private:
  struct Part {
    std::size_t bits;  // offset of its atom bits in m_bits
    int cuts;
    double cost;
    double mass;       // its atoms with their hydrogens
    int hydrogens;     // hydrogens its atoms hold
  };
  std::vector<int> atomsOf(const Part& part) const;
  std::vector<FragmentExplanation> explainMonoisotopic(double mz, double tolerance) const;

  int m_charge;
  std::vector<int> m_elements;  // per atom, its atomic number
  std::size_t m_words;         // 64-bit words per part's atom set
  std::vector<uint64_t> m_bits;
  std::vector<Part> m_parts;   // sorted by mass
};

}  // namespace structure
