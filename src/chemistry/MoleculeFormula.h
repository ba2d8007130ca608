#pragma once
// A molecule's elemental composition: whole, signed atom counts per element, with the arithmetic
// that gives a metabolite's or an ion's formula from the parent's, and its Hill-order text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chemistry {

/// Largest atom count of one element that a formula may hold (either sign).
inline constexpr int64_t kMaxAtomCount = 2147483647;

/// Hill order of (element symbol, count) terms, one term a symbol: C first and H second when
/// there is carbon, then the others alphabetically (all alphabetically without carbon); a count
/// of 1 is not written, a zero count leaves its term out, a negative one keeps its sign ("C-1H-2O").
std::string hillFormula(std::vector<std::pair<std::string_view, int64_t>> terms);

class MoleculeFormula {
 public:
  /// The empty formula (no atoms, mass 0).
  MoleculeFormula() = default;

  /// A chemical formula by the host's grammar (chemistry/Elements.h): "C14H11Cl2NO2", "C(H3)2O".
  /// nullopt when the text is not a formula or an element's count exceeds kMaxAtomCount.
  static std::optional<MoleculeFormula> parse(std::string_view text);

  /// A transformation's formula as the bio-transformation table holds it, by the grammar of
  /// chemistry/TransformationFormula.h ("2*O", "CH2+O", "O2-H2", "CH2+-1*H2O"): each part's
  /// formula taken as often as the editor weighs it; an empty part, or one whose formula is empty,
  /// adds nothing. nullopt when a part's formula is not a formula or a multiplier is beyond 16 bits.
  static std::optional<MoleculeFormula> parseTransformation(std::string_view text);

  /// This formula plus `times` copies of `other` (negative `times` takes them away). The result
  /// may hold negative counts (see firstNegative). nullopt when a count would exceed kMaxAtomCount.
  std::optional<MoleculeFormula> plus(const MoleculeFormula& other, int64_t times = 1) const;

  /// The atomic number of the first element (by atomic number) with fewer than 0 atoms, 0 when none.
  int firstNegative() const noexcept;
  /// The atom count of element `atomicNumber` (0 when absent).
  int64_t count(int atomicNumber) const noexcept;
  /// True when the formula holds no atoms.
  bool empty() const noexcept { return m_counts.empty(); }

  /// Monoisotopic mass of the neutral atoms (negative counts subtract), in u.
  double monoisotopicMass() const noexcept;

  /// The formula in Hill order (hillFormula): "C14H11Cl2NO2", "ClNa", "C-1H-2"; the empty one as "".
  std::string text() const;

  bool operator==(const MoleculeFormula& other) const = default;

 private:
  /// (atomic number, count), by atomic number, no zero counts.
  std::vector<std::pair<int, int64_t>> m_counts;
};

}  // namespace chemistry
