// The parent's formula from its structure: the drug, not its salt's counter-ion or water, and
// neutral however it is drawn; a structure no formula can write gives none, and says why.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/ParentFormula.h"

namespace structure {
namespace {

TEST(ParentFormula, IsTheLargestFragmentMadeNeutral) {
  struct Case {
    const char* what;
    std::string smiles;
    std::string formula;
    std::vector<std::string> leftOut;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"acetaminophen", "CC(=O)Nc1ccc(O)cc1", "C8H9NO2", {}, ""},
      {"diclofenac sodium: the carboxylate takes its proton back", "[Na+].[O-]C(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl",
       "C14H11Cl2NO2", {"Na"}, ""},
      {"sertraline hydrochloride, the salt written first", "Cl.CN[C@H]1CC[C@@H](c2ccc(Cl)c(Cl)c2)c2ccccc21",
       "C17H17Cl2N", {"ClH"}, ""},
      {"a protonated amine gives its base", "C[NH3+]", "CH5N", {}, ""},
      {"a zwitterion stays as drawn", "[NH3+]CC([O-])=O", "C2H5NO2", {}, ""},
      {"a quaternary ammonium: one proton lighter, so its [M+H]+ is the cation", "C[N+](C)(C)C", "C4H11N", {}, ""},
      {"a hydrate's water and a maleate are left out", "O.OC(=O)/C=C\\C(O)=O.CN1CCC(CC1)=C1c2ccccc2C=Cc2ccccc12",
       "C21H21N", {"H2O", "C4H4O4"}, ""},
      {"an isotope label", "[2H]C([2H])([2H])Oc1ccccc1", "", {}, "it holds [2H], which a formula of elements cannot write"},
      {"a dummy atom", "*c1ccccc1", "", {}, "it holds [*], which a formula of elements cannot write"},
      {"a charge with too few hydrogens to lose", "[O+]#[C+]", "", {}, "its charge +2 is more than the hydrogens it could lose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParentFormula f = parentFormulaOf(Molecule::FromSmiles(c.smiles).Fragments());
    EXPECT_EQ(f.formula, c.formula);
    EXPECT_EQ(f.leftOut, c.leftOut);
    EXPECT_EQ(f.reason, c.reason);
  }
}

// Of fragments of one size, the one with more hydrogens is the drug; of equals, the first.
TEST(ParentFormula, TiesGoToMoreAtomsThenToTheFirst) {
  EXPECT_EQ(parentFormulaOf(Molecule::FromSmiles("C=CC=C.CCCC").Fragments()).formula, "C4H10");
  EXPECT_EQ(parentFormulaOf(Molecule::FromSmiles("NCO.CCF").Fragments()).formula, "CH5NO");
  EXPECT_EQ(parentFormulaOf(Molecule::FromSmiles("CCF.NCO").Fragments()).formula, "C2H5F");
  EXPECT_EQ(parentFormulaOf({}).reason, "it holds no atom");
}

}  // namespace
}  // namespace structure
