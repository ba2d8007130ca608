#include "chemistry/Adduct.h"

#include <gtest/gtest.h>

#include <tuple>

#include "ElementMasses.h"
#include "chemistry/Elements.h"

namespace chemistry {
namespace {

using namespace chemtest;

// Diclofenac's ions, each m/z worked out from the element masses: (M + gained - lost - z e) / |z|.
TEST(Adduct, CommonAdductsOfDiclofenac) {
  const auto diclofenac = *MoleculeFormula::parse("C14H11Cl2NO2");
  const struct {
    const char* notation;
    int charge;
    const char* ion;
    double mz;
  } cases[] = {
      {"[M+H]+", 1, "C14H12Cl2NO2", kDiclofenac + kH - kElectron},
      {"[M+Na]+", 1, "C14H11Cl2NNaO2", kDiclofenac + kNa - kElectron},
      {"[M+NH4]+", 1, "C14H15Cl2N2O2", kDiclofenac + kN + 4 * kH - kElectron},
      {"[M+K]+", 1, "C14H11Cl2KNO2", kDiclofenac + kK - kElectron},
      {"[M+2H]2+", 2, "C14H13Cl2NO2", (kDiclofenac + 2 * kH - 2 * kElectron) / 2},
      {"[M-H]-", -1, "C14H10Cl2NO2", kDiclofenac - kH + kElectron},
      {"[M+Cl]-", -1, "C14H11Cl3NO2", kDiclofenac + kCl + kElectron},
      {"[M+HCOO]-", -1, "C15H12Cl2NO4", kDiclofenac + kC + kH + 2 * kO + kElectron},
      {"[M-2H]2-", -2, "C14H9Cl2NO2", (kDiclofenac - 2 * kH + 2 * kElectron) / 2},
  };
  static_assert(std::size(cases) == kCommonAdducts.size());
  for (std::size_t k = 0; k < kCommonAdducts.size(); ++k) {
    const auto& c = cases[k];
    ASSERT_STREQ(kCommonAdducts[k], c.notation);
    const auto adduct = Adduct::parse(c.notation);
    ASSERT_TRUE(adduct) << c.notation;
    EXPECT_EQ(adduct->notation(), c.notation);
    EXPECT_EQ(adduct->charge(), c.charge) << c.notation;
    const auto ion = adduct->ionFormula(diclofenac);
    ASSERT_TRUE(ion);
    EXPECT_EQ(ion->text(), c.ion) << c.notation;
    EXPECT_NEAR(adduct->mz(*ion), c.mz, 1e-9) << c.notation;
  }
  // The widely reported [M+H]+ of diclofenac.
  EXPECT_NEAR(Adduct::parse("[M+H]+")->mz(*Adduct::parse("[M+H]+")->ionFormula(diclofenac)), 296.0240, 5e-5);
}

TEST(Adduct, ReadsTheNotationStrictly) {
  EXPECT_EQ(Adduct::parse("  [M+H]+ ")->notation(), "[M+H]+");
  const auto watery = Adduct::parse("[M-H2O+H]+");
  ASSERT_TRUE(watery);
  EXPECT_EQ(watery->ionFormula(*MoleculeFormula::parse("C6H12O6"))->text(), "C6H11O5");
  EXPECT_EQ(Adduct::parse("[M+3Na]3+")->charge(), 3);
  for (const char* bad : {"M+H", "[M+H]", "[M+H]0+", "[M+Xx]+", "[2M+H]+", "[M+H]+ x", "[M+0H]+",
                          "[M+H]21+", "[M+]+", "[M*H]+", "[M+H]++", ""})
    EXPECT_FALSE(Adduct::parse(bad)) << bad;
}

// The stated charge is the one the ions carry; neutrals (H2O, CH3OH) carry none.
TEST(Adduct, ChargeIsTheIonsCharge) {
  const struct {
    const char* notation;
    const char* problem;  // empty: read, with the stated charge
  } cases[] = {
      {"[M+H]2+", "[M+H]2+ states the charge 2+, but its ions give 1+"},
      {"[M+Na]-", "[M+Na]- states the charge 1-, but its ions give 1+"},
      {"[M-H]+", "[M-H]+ states the charge 1+, but its ions give 1-"},
      {"[M+2H]+", "[M+2H]+ states the charge 1+, but its ions give 2+"},
      {"[M+Cl]+", "[M+Cl]+ states the charge 1+, but its ions give 1-"},
      {"[M+H2O]+", "[M+H2O]+ states the charge 1+, but its ions give none (charged terms: H, Li, Na, K, Cs, Ag, "
                   "NH4, Mg, Ca, F, Cl, Br, I, HCOO, CH3COO, CF3COO; others are neutral)"},
      {"[M]2+", "[M]2+ states the charge 2+, but its ions give none (charged terms: H, Li, Na, K, Cs, Ag, NH4, Mg, "
                "Ca, F, Cl, Br, I, HCOO, CH3COO, CF3COO; others are neutral)"},
      {"[2M+H]+", "a multimer is not taken (only adducts of one molecule, [M...]): [2M+H]+"},
      {"[M*H]+", "not an adduct: [M*H]+"},
      {"[M+Na-2H]-", ""},
      {"[M+CHO2]-", ""},  // formate by its atoms
      {"[M+CH3COO]-", ""},
      {"[M+Ca]2+", ""},
      {"[M+H+NH4]2+", ""},
      {"[M-H2O+H]+", ""},
      {"[M+CH3OH+H]+", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notation);
    EXPECT_EQ(Adduct::problem(c.notation), c.problem);
    EXPECT_EQ(Adduct::parse(c.notation).has_value(), std::string(c.problem).empty());
  }
}

// The radical ions: the molecule less one electron, or plus one.
TEST(Adduct, RadicalIonsTakeOrGiveOneElectron) {
  const auto diclofenac = *MoleculeFormula::parse("C14H11Cl2NO2");
  for (const auto& [notation, charge, mz] :
       {std::tuple{"[M]+", 1, kDiclofenac - kElectron}, std::tuple{"[M]-", -1, kDiclofenac + kElectron}}) {
    const auto adduct = Adduct::parse(notation);
    ASSERT_TRUE(adduct) << notation;
    EXPECT_EQ(adduct->notation(), notation);
    EXPECT_EQ(adduct->charge(), charge);
    const auto ion = adduct->ionFormula(diclofenac);
    ASSERT_TRUE(ion);
    EXPECT_EQ(*ion, diclofenac);
    EXPECT_NEAR(adduct->mz(*ion), mz, 1e-9) << notation;
  }
}

TEST(Adduct, ProtonatedIonOfACharge) {
  EXPECT_EQ(Adduct::protonated(1)->notation(), "[M+H]+");
  EXPECT_EQ(Adduct::protonated(3)->notation(), "[M+3H]3+");
  EXPECT_EQ(Adduct::protonated(-2)->notation(), "[M-2H]2-");
  EXPECT_FALSE(Adduct::protonated(0));
  EXPECT_FALSE(Adduct::protonated(kMaxCharge + 1));
  // Deprotonating a molecule without hydrogen leaves a negative count for the caller to refuse.
  EXPECT_EQ(Adduct::protonated(-1)->ionFormula(*MoleculeFormula::parse("CCl4"))->firstNegative(), elementNumber("H"));
}

}  // namespace
}  // namespace chemistry
