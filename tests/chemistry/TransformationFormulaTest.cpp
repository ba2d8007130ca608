#include "chemistry/TransformationFormula.h"

#include <gtest/gtest.h>

#include "chemistry/MoleculeFormula.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "support/TransformationFormulaCases.h"

namespace chemistry {
namespace {

TEST(TransformationFormula, ParserAndCommandLineCheckReadTheGrammarTable) {
  for (const auto& c : test::transformationFormulaCases()) {
    const auto change = MoleculeFormula::parseTransformation(c.text);
    if (!c.hill) {
      EXPECT_FALSE(change) << c.text;
    } else {
      ASSERT_TRUE(change) << c.text;
      EXPECT_EQ(change->text(), c.hill) << c.text;
      EXPECT_NEAR(change->monoisotopicMass(), c.mass, 1e-9) << c.text;
    }
    const std::string problem = transformationFormulaProblem(c.text);
    if (*c.problem == '\0') EXPECT_EQ(problem, "") << c.text;
    else EXPECT_TRUE(problem.starts_with(c.problem)) << c.text << ": " << problem;
  }
}

// Messages name a part as written; the formula the calculator is asked for has no sign.
TEST(TransformationFormula, PartsKeepTheirTextSignAndFormula) {
  const auto parts = transformationParts(" -2*O - H2+-CH4");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].text, " -2*O ");
  EXPECT_EQ(parts[0].multiplier, " -2");
  EXPECT_EQ(parts[0].formula, "O ");
  EXPECT_EQ(parts[0].times(), -2);
  EXPECT_EQ(parts[1].text, " H2");
  EXPECT_TRUE(parts[1].subtracted);
  EXPECT_EQ(parts[1].times(), -1);
  EXPECT_EQ(parts[2].text, "-CH4");
  EXPECT_EQ(parts[2].formula, "CH4");
  EXPECT_EQ(parts[2].times(), -1);
  // A 16-bit multiplier taken away stays exact beyond 16 bits.
  EXPECT_EQ(transformationParts("O--32768*H").back().times(), 32768);
  EXPECT_EQ(transformationParts("").size(), 1u);
}

// Weighed without the host's calculator: the same table, each part times its count.
TEST(TransformationFormula, MassIsThePartsMassesTimesTheirCounts) {
  const double o = formulaMass("O", MassKind::Monoisotopic), h2 = formulaMass("H2", MassKind::Monoisotopic);
  EXPECT_DOUBLE_EQ(transformationMass("2*O", MassKind::Monoisotopic), 2 * o);
  EXPECT_DOUBLE_EQ(transformationMass("O2-H2", MassKind::Monoisotopic), 2 * o - h2);
  EXPECT_DOUBLE_EQ(transformationMass("O+", MassKind::Monoisotopic), o);
  EXPECT_DOUBLE_EQ(transformationMass("", MassKind::Monoisotopic), 0);
  EXPECT_DOUBLE_EQ(transformationMass("C6H12O6", MassKind::Average), formulaMass("C6H12O6", MassKind::Average));
}

TEST(TransformationFormula, MassNamesThePartThatIsNoFormula) {
  try {
    transformationMass("O+2*Xx", MassKind::Monoisotopic);
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::number(platform::ScriptFailure::InvalidFormula));
    EXPECT_EQ(e.description(), "The formula Xx is not a valid formula.");
  }
  EXPECT_THROW(transformationMass("40000*O", MassKind::Monoisotopic), platform::Error);
}

}  // namespace
}  // namespace chemistry
