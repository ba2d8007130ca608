#pragma once
// Masses of chemical formulas: the element table and the formula grammar, shared by the host's
// calculator and the chemistry of the generation.
//
// Grammar: a formula is one or more groups, with blanks allowed between groups. A group is an
// element symbol (an upper-case letter, optionally followed by one lower-case letter) or a
// parenthesised formula, either followed directly by an optional whole count (0 to 2147483647,
// default 1). Parentheses nest at most kMaxFormulaNesting deep. No element may have more than
// 2147483647 atoms in all, whether one count says so or counts multiplied through enclosing
// groups or added up do. Anything else (lower-case-only symbols, unknown elements, unbalanced or
// empty parentheses, a count after a blank, more atoms of an element than that, the empty text)
// is not a formula.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chemistry {

/// Which mass an element contributes.
enum class MassKind {
  Average,        ///< the standard atomic weight
  Monoisotopic,   ///< the mass of the most abundant (or longest-lived) isotope
};

/// Deepest parenthesis nesting the grammar accepts.
inline constexpr int kMaxFormulaNesting = 64;
/// Number of elements in the table: H (1) to Og (118).
inline constexpr int kElementCount = 118;
/// The electron's mass in u (CODATA 2018): an ion's mass is its atoms' less one per charge.
inline constexpr double kElectronMass = 5.48579909065e-4;

/// The atomic number of an element symbol ("C" -> 6), 0 when it names no element.
int elementNumber(std::string_view symbol) noexcept;
/// The symbol of element `atomicNumber` ("C" for 6), the empty text outside 1 to 118.
std::string_view elementSymbol(int atomicNumber) noexcept;
/// The mass of element `atomicNumber` (1 to 118), 0 outside that range.
double elementMass(int atomicNumber, MassKind kind) noexcept;

/// The mass of a formula, 0 when the text is not a formula (or its mass is not finite).
double formulaMass(std::string_view formula, MassKind kind) noexcept;

/// One element occurrence of a parsed formula, its count multiplied through the enclosing groups.
struct FormulaTerm {
  int element;   ///< atomic number
  double count;  ///< effective number of atoms
};
/// The terms of a formula in text order; false (and `terms` unspecified) when it is not a formula.
bool formulaTerms(std::string_view formula, std::vector<FormulaTerm>& terms);

/// The first element symbol of `formula`, read as the formula grammar reads one (a capital and at
/// most one small letter), that names no element ("D" of "D2O"); empty when every one names one.
std::string_view unknownElementSymbol(std::string_view formula) noexcept;

}  // namespace chemistry
