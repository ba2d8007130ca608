#include "chemistry/MoleculeFormula.h"

#include <gtest/gtest.h>

#include "ElementMasses.h"
#include "chemistry/Elements.h"

namespace chemistry {
namespace {

using namespace chemtest;

std::string hill(std::string_view text) {
  const auto f = MoleculeFormula::parse(text);
  return f ? f->text() : "<none>";
}

TEST(MoleculeFormula, ReadsTheHostGrammarAndWritesHillOrder) {
  const struct {
    const char* text;
    const char* hill;
  } cases[] = {
      {"C14H11Cl2NO2", "C14H11Cl2NO2"},  // diclofenac, already in Hill order
      {"OH2", "H2O"},                    // no carbon: alphabetical, H included
      {"NaCl", "ClNa"},
      {"CH3CH2OH", "C2H6O"},             // repeated elements add up
      {"C(CH3)2O", "C3H6O"},             // groups multiply through
      {"HCOO", "CHO2"},
      {"C6 H12 O6", "C6H12O6"},          // blanks between groups
      {"C6O6H8SO3", "C6H8O9S"},          // the gluc-sulphate preset
      {"C0H2", "H2"},                    // a zero count leaves the element out
  };
  for (const auto& c : cases) EXPECT_EQ(hill(c.text), c.hill) << c.text;
  for (const char* bad : {"", "c6", "Xx", "C(", "C 2", "(H2147483647)2"}) EXPECT_EQ(hill(bad), "<none>") << bad;
}

TEST(MoleculeFormula, ReadsTransformationFormulasWithPartsAndMultipliers) {
  const struct {
    const char* text;
    const char* hill;
  } cases[] = {
      {"O", "O"},          {"2*O", "O2"},      {"CH2+O", "CH2O"}, {"+O", "O"},  {"O+", "O"},
      {"O++O", "O2"},      {"1.5*O", "O2"},    {"2.5*O", "O2"},   {"0*O", ""},  {"2*", ""},
      {" 2 *H2O", "H4O2"}, {"-1*CH2+O", "C-1H-2O"},
  };
  for (const auto& c : cases) {
    const auto f = MoleculeFormula::parseTransformation(c.text);
    ASSERT_TRUE(f) << c.text;
    EXPECT_EQ(f->text(), c.hill) << c.text;
  }
  for (const char* bad : {"2*Xx", "CH2+q", "70000*O", "1e999*O"})
    EXPECT_FALSE(MoleculeFormula::parseTransformation(bad)) << bad;
}

TEST(MoleculeFormula, MetaboliteArithmeticAndNegativeCounts) {
  const auto parent = *MoleculeFormula::parse("C14H11Cl2NO2");
  const auto ch2 = *MoleculeFormula::parse("CH2");
  const auto glucuronide = *MoleculeFormula::parse("C6O6H8");
  EXPECT_EQ(parent.plus(ch2, -1)->text(), "C13H9Cl2NO2");
  EXPECT_EQ(parent.plus(glucuronide, 2)->text(), "C26H27Cl2NO14");
  EXPECT_EQ(parent.plus(ch2, -1)->firstNegative(), 0);

  // Demethylation of a molecule without carbon: C goes to -1, and H (1) to 0.
  const auto water = *MoleculeFormula::parse("H2O");
  const auto noCarbon = *water.plus(ch2, -1);
  EXPECT_EQ(noCarbon.firstNegative(), elementNumber("C"));
  EXPECT_EQ(noCarbon.count(elementNumber("H")), 0);
  EXPECT_FALSE(parent.plus(ch2, int64_t{1} << 40));
}

TEST(MoleculeFormula, MonoisotopicMassFromTheElements) {
  EXPECT_NEAR(MoleculeFormula::parse("C14H11Cl2NO2")->monoisotopicMass(), kDiclofenac, 1e-9);
  // 4'-hydroxy-diclofenac acyl glucuronide: parent + O + C6H8O6.
  EXPECT_NEAR(MoleculeFormula::parse("C20H19Cl2NO9")->monoisotopicMass(), 20 * kC + 19 * kH + 2 * kCl + kN + 9 * kO, 1e-9);
  EXPECT_EQ(MoleculeFormula().monoisotopicMass(), 0.0);
}

}  // namespace
}  // namespace chemistry
