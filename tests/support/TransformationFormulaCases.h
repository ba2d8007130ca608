#pragma once
// The transformation table's formula grammar as one table of cases, read by the parser's test,
// the editor's and the command line's: each reader must weigh a formula as the others do.

#include <string>
#include <vector>

#include "chemistry/ElementMasses.h"

namespace test {

struct TransformationFormulaCase {
  const char* text;     ///< as typed into the Formula column
  const char* hill;     ///< the change as the parser reads it; nullptr when no formula reads
  double mass;          ///< its monoisotopic mass, from hand-written element masses
  const char* problem;  ///< why a command line refuses it as written ("" when it takes it)
};

inline const std::vector<TransformationFormulaCase>& transformationFormulaCases() {
  using namespace chemtest;
  static const std::vector<TransformationFormulaCase> cases{
      // Mixed changes: a "-" inside the text subtracts the part after it.
      {"O2-H2", "H-2O2", 2 * kO - 2 * kH, ""},
      {"O-CH5N", "C-1H-5N-1O", kO - kC - 5 * kH - kN, ""},
      {"C6H8O7", "C6H8O7", 6 * kC + 8 * kH + 7 * kO, ""},
      {"CH2+O-H2O", "C", kC, ""},
      {"O2 - H2", "H-2O2", 2 * kO - 2 * kH, ""},
      {"2*O-H2", "H-2O2", 2 * kO - 2 * kH, ""},  // a multiplier is its own part's
      {"O-2*H2", "H-4O", kO - 4 * kH, ""},
      // Multipliers: the editor rounds one and passes over one without a formula.
      {"2*O", "O2", 2 * kO, ""},
      {"0*O", "", 0, ""},
      {"1.5*O", "O2", 2 * kO, "the part \"1.5*O\" has the multiplier \"1.5\", not a whole number from -32768 to 32767"},
      {"2*", "", 0, "the part \"2*\" has a multiplier but no formula"},
      {"2*-O", "O-1", -kO, "the part \"2*\" has a multiplier but no formula"},
      // A "-" that opens a part is its own sign: the signed multiplier reads as it always did.
      {"CH2+-1*H2O", "CO-1", kC - kO, ""},
      {"C10H17N3O6S+-1*HCl", "C10H16Cl-1N3O6S", 10 * kC + 16 * kH - kCl + 3 * kN + 6 * kO + kS, ""},
      {"-1*CH2+O", "C-1H-2O", kO - kC - 2 * kH, ""},
      {"-H2O", "H-2O-1", -2 * kH - kO, ""},
      {"O2+-H2", "H-2O2", 2 * kO - 2 * kH, ""},
      {"CH2+-0.5*O", "CH2", kC + 2 * kH, "the part \"-0.5*O\" has the multiplier \"-0.5\", not a whole number"},
      {"O--1*H2", "H2O", kO + 2 * kH, "the part \"-1*H2\" follows a \"-\" and has a sign of its own"},
      {"O--H2", "H2O", kO + 2 * kH, "the part \"-H2\" follows a \"-\" and has a sign of its own"},
      // A "-" with nothing after it takes nothing away, and a command line says so.
      {"O-", "O", kO, "a \"-\" has no formula after it"},
      {"O-+H2", "H2O", kO + 2 * kH, "a \"-\" has no formula after it"},
      {"-", "", 0, "a \"-\" has no formula after it"},
      // What no formula reads.
      {"O-Xx", nullptr, 0, ""},
      {"2-1*O", nullptr, 0, ""},  // "2" is a part of its own, not a multiplier
      {"70000*O", nullptr, 0, "the part \"70000*O\" has the multiplier \"70000\", not a whole number"},
  };
  return cases;
}

}  // namespace test
