#include "host/sim/FormulaMass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Components.h"
#include "platform/ComponentModel.h"

namespace host::sim {
namespace {

constexpr double kH = 1.00782503223;
constexpr double kC = 12.0;
constexpr double kN = 14.00307400443;
constexpr double kO = 15.99491461957;
constexpr double kS = 31.9720711744;

struct Published {
  const char* formula;
  double mass;
};

TEST(FormulaMass, MonoisotopicMassesMatchPublishedValues) {
  const Published cases[] = {
      {"H2O", 18.010564684},
      {"CH2", 14.015650064},
      {"SO3", 79.956815033},
      {"C6H8O6", 176.032087975},       // ascorbic acid
      {"C10H15N3O6S", 305.068156389},
  };
  for (const auto& c : cases) EXPECT_NEAR(formulaMass(c.formula, MassKind::Monoisotopic), c.mass, 1e-6) << c.formula;
  EXPECT_NEAR(formulaMass("C10H15N3O6S", MassKind::Monoisotopic), 10 * kC + 15 * kH + 3 * kN + 6 * kO + kS, 1e-9);
}

TEST(FormulaMass, CommonElementsCarryTheirIsotopeMasses) {
  const Published cases[] = {
      {"H", 1.00782503223},   {"C", 12.0},           {"N", 14.00307400443}, {"O", 15.99491461957},
      {"S", 31.9720711744},   {"P", 30.97376199842}, {"F", 18.99840316273}, {"Cl", 34.968852682},
      {"Br", 78.9183376},     {"I", 126.9044719},    {"Na", 22.989769282},  {"K", 38.9637064864},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(formulaMass(c.formula, MassKind::Monoisotopic), c.mass) << c.formula;
}

TEST(FormulaMass, AverageUsesStandardAtomicWeights) {
  EXPECT_NEAR(formulaMass("H2O", MassKind::Average), 2 * 1.008 + 15.999, 1e-12);
  EXPECT_NEAR(formulaMass("NaCl", MassKind::Average), 22.98976928 + 35.45, 1e-12);
  // No standard weight: the longest-lived isotope stands in.
  EXPECT_DOUBLE_EQ(formulaMass("Tc", MassKind::Average), formulaMass("Tc", MassKind::Monoisotopic));
}

TEST(FormulaMass, EveryElementFromHydrogenToOganessonIsKnown) {
  for (int z = 1; z <= kElementCount; ++z) {
    EXPECT_GT(elementMass(z, MassKind::Monoisotopic), 0.0) << z;
    EXPECT_GT(elementMass(z, MassKind::Average), 0.0) << z;
    // A monoisotopic mass lies within a few units of the mass number, which exceeds z.
    EXPECT_GT(elementMass(z, MassKind::Monoisotopic), z) << z;
  }
  EXPECT_EQ(elementNumber("H"), 1);
  EXPECT_EQ(elementNumber("Og"), 118);
  EXPECT_EQ(elementNumber("Xx"), 0);
  // Masses rise with the atomic number except for the few known inversions (Ar/K, Co/Ni, Te/I,
  // Th/Pa, U/Np and a handful of heavy ones), so a swapped row would stand out as a big drop.
  for (int z = 2; z <= kElementCount; ++z)
    EXPECT_GT(elementMass(z, MassKind::Monoisotopic), elementMass(z - 1, MassKind::Monoisotopic) - 4.0) << z;
}

struct Grammar {
  const char* formula;
  double expected;  ///< monoisotopic mass, 0 for text that is not a formula
};

TEST(FormulaMass, GrammarTable) {
  const double water = 2 * kH + kO;
  const Grammar cases[] = {
      {"H2O", water},
      {"OH2", water},
      {"HOH", water},
      {"(H2O)", water},
      {"(H2O)2", 2 * water},
      {"((H)2O)3", 3 * water},
      {"Ca(OH)2", 39.962590863 + 2 * (kO + kH)},
      {"C6H12 O6", 6 * kC + 12 * kH + 6 * kO},
      {" C2 H6 ", 2 * kC + 6 * kH},
      {"(CH2) 2", 0},  // a count belongs to the group right before it
      {"C 6", 0},
      {"Co", 58.93319429},  // cobalt, not carbon and oxygen
      {"CO", kC + kO},
      {"H02", 2 * kH},  // leading zeros in a count
      {"C2147483647", 2147483647.0 * kC},
      {"C2147483648", 0},   // beyond 32 bits
      {"C99999999999999999999", 0},
      // The same limit however the count is reached: through groups, or adding up.
      {"(((C999999999)999999999)999999999)999999999", 0},
      {"(C2)1073741824", 0},
      {"(C2)1073741823", 2147483646.0 * kC},
      {"CC2147483647", 0},
      {"C2000000000H2000000000", 2e9 * kC + 2e9 * kH},  // each element within it
      {"(CH)2000000000", 2e9 * kC + 2e9 * kH},
      {"", 0},
      {"   ", 0},
      {"h2o", 0},
      {"xyz", 0},
      {"Xx", 0},
      {"Q", 0},
      {"(H2O", 0},
      {"H2O)", 0},
      {")(", 0},
      {"()", 0},
      {"()2", 0},
      {"H2O-", 0},
      {"2H2O", 0},
      {"H\t2", 0},
      {"C\xc3\xa9", 0},
  };
  for (const auto& c : cases) {
    const double mass = formulaMass(c.formula, MassKind::Monoisotopic);
    if (c.expected == 0)
      EXPECT_EQ(mass, 0.0) << '"' << c.formula << '"';
    else
      EXPECT_NEAR(mass, c.expected, 1e-9 * c.expected) << '"' << c.formula << '"';
  }
}

// Read as the grammar reads symbols: a capital and at most one small letter.
TEST(FormulaMass, TheFirstSymbolThatNamesNoElementIsFound) {
  const std::pair<const char*, const char*> rows[] = {
      {"D2O", "D"}, {"C6H5Xx", "Xx"}, {"Ca(OH)2Qq", "Qq"}, {"Cq", "Cq"}, {"C6H12O6", ""}, {"Ca(OH)2", ""},
      {"h2o", ""}, {"", ""},
  };
  for (const auto& [formula, symbol] : rows) EXPECT_EQ(unknownElementSymbol(formula), symbol) << formula;
}

TEST(FormulaMass, NestingIsBoundedWithoutBlowingTheStack) {
  const auto nested = [](int depth) { return std::string(depth, '(') + "H" + std::string(depth, ')'); };
  EXPECT_DOUBLE_EQ(formulaMass(nested(kMaxFormulaNesting), MassKind::Monoisotopic), kH);
  EXPECT_EQ(formulaMass(nested(kMaxFormulaNesting + 1), MassKind::Monoisotopic), 0.0);
  EXPECT_EQ(formulaMass(nested(1000000), MassKind::Monoisotopic), 0.0);
  // Multipliers that overflow a double give no mass rather than infinity.
  std::string huge = "H";
  for (int i = 0; i < 40; ++i) huge = "(" + huge + ")2000000000";
  EXPECT_EQ(formulaMass(huge, MassKind::Monoisotopic), 0.0);
}

TEST(FormulaMass, TermsCarryMultipliersOfEveryEnclosingGroup) {
  std::vector<FormulaTerm> terms;
  ASSERT_TRUE(formulaTerms("C(H2(O)3)2N", terms));
  ASSERT_EQ(terms.size(), 4u);
  EXPECT_EQ(terms[0].element, 6);
  EXPECT_EQ(terms[0].count, 1.0);
  EXPECT_EQ(terms[1].element, 1);
  EXPECT_EQ(terms[1].count, 4.0);
  EXPECT_EQ(terms[2].element, 8);
  EXPECT_EQ(terms[2].count, 6.0);
  EXPECT_EQ(terms[3].element, 7);
  EXPECT_EQ(terms[3].count, 1.0);
  EXPECT_FALSE(formulaTerms("C(H", terms));
}

TEST(FormulaMass, CalculatorComponentTakesTheOptionAndAnswersZeroForBadText) {
  registerComponents();
  auto calc = platform::com::queryFace<host::FormulaMassCalculator>(
      platform::com::createInstance(host::kFormulaMassCalculatorProgId));
  EXPECT_NEAR(calc->CalculateMass("H2O", 1), 18.010564684, 1e-9);
  EXPECT_NEAR(calc->CalculateMass("H2O", 0), 18.015, 1e-9);
  EXPECT_EQ(calc->CalculateMass("H2O", 2), 0.0);
  EXPECT_EQ(calc->CalculateMass("h2o", 1), 0.0);
}

}  // namespace
}  // namespace host::sim
