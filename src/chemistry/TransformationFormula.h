#pragma once
// The bio-transformation table's formula grammar: a formula split into its parts, each with its
// sign, multiplier and chemical formula, for every reader of the table's Formula column.
//
// Grammar: a formula is a sequence of parts joined by "+" (added) or "-" (subtracted): "CH2+O",
// "O2-H2", "O-CH5N". A part is split at its first "*": the text before it is the multiplier, the
// text after it the chemical formula ("2*O"); without "*" the multiplier is 1. A "-" that opens a
// part (the formula's first character, or the first after a "+" or "-", blanks aside) is no join
// but the part's own sign: it belongs to the multiplier ("CH2+-1*H2O" adds -1 times H2O) or, with
// none, takes the part once away ("-H2O"). Any other "-" ends a part and subtracts the next one, so
// "O2-H2", "O2+-H2" and "O2+-1*H2" weigh the same and "O--1*H2" adds H2. A multiplier applies to
// its own part only ("2*O-H2" is O2 less H2). Empty parts ("O+", "++") weigh nothing; blanks are
// part of the chemical formula's text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/Elements.h"

namespace chemistry {

/// One part of a transformation formula, as written.
struct TransformationPart {
  std::string_view text;        ///< the part between its joins, its own sign and multiplier included ("-1*H2O")
  bool subtracted = false;      ///< joined to the part before it by "-" ("H2" of "O2-H2")
  bool multiplied = false;      ///< written with a multiplier: the part holds a "*"
  bool negated = false;         ///< no multiplier, and the part opens with its own "-" ("-H2O")
  std::string_view multiplier;  ///< the text before the first "*", its sign included ("-1", " 2 "); empty without
  std::string_view formula;     ///< the chemical formula: after the "*", else the part without its own sign

  /// How many times the formula counts, as the editor weighs it: the number the multiplier text
  /// begins with (blanks ignored, a point as decimal, 0 when none) rounded half to even to 16 bits,
  /// 1 without one (-1 when negated), and the opposite when subtracted.
  /// @throw platform::Error 6 (overflow) for a multiplier beyond 16 bits.
  int32_t times() const;
};

/// The parts of `text`, left to right, empty ones included ("" has one empty part).
std::vector<TransformationPart> transformationParts(std::string_view text);

/// The mass of `text`: each part's chemical formula weighed as `kind` says (Elements.h), times
/// its count; empty parts weigh nothing. For a program that weighs the table's formulas without
/// the host's calculator, with the calculator's table and the editor's message.
/// @throw platform::Error 6 (overflow) for a multiplier beyond 16 bits, and the invalid-formula
/// error "The formula F is not a valid formula." for the first part whose formula F is none.
double transformationMass(std::string_view text, MassKind kind);

/// What a multiplier must be where it is taken as written, for messages.
inline constexpr std::string_view kWholeMultiplierRule = "a whole number from -32768 to 32767";

/// Why `text` cannot be taken as written, where a rounded multiplier or a sign without a formula
/// would give a mass nobody wrote (the command lines): "" when every multiplier is digits after
/// an optional "-" within 16 bits (blanks around it aside) with a formula after it, every "-" has a
/// formula after it and no subtracted part has a sign of its own. What the chemical formulas are is
/// the calculator's to judge.
std::string transformationFormulaProblem(std::string_view text);

}  // namespace chemistry
