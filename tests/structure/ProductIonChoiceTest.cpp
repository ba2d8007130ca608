// Which parent fragments a metabolite keeps, on real drugs: the parts that explain a fragment,
// the sites of the row's change, and the choice with its reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "structure/FragmentAnnotation.h"
#include "structure/ProductIonChoice.h"
#include "structure/TransformationSuggester.h"

namespace structure {
namespace {

// Verapamil, [M+H]+ 455.2904: the N-methyl is atom 9, its nitrogen atom 8.
constexpr const char* kVerapamil = "COc1ccc(CCN(C)CCCC(C#N)(C(C)C)c2ccc(OC)c(OC)c2)cc1OC";
constexpr int kVerapamilNMethyl = 9;
// Diphenhydramine, [M+H]+ 256.1696: a dimethylamine and a benzhydryl ether.
constexpr const char* kDiphenhydramine = "CN(C)CCOC(c1ccccc1)c1ccccc1";

bool holds(const FragmentExplanation& e, int atom) {
  return std::binary_search(e.atoms.begin(), e.atoms.end(), atom);
}

TEST(FragmentAnnotation, VerapamilsFragmentsAndTheNMethyl) {
  const Molecule molecule = Molecule::FromSmiles(kVerapamil);
  const FragmentAnnotator annotator(molecule.Graph(), 1);
  // 165.0910, the dimethoxyphenethyl cation (C10H13O2+): cut at the nitrogen, which it leaves behind.
  const auto phenethyl = annotator.Explain(165.0910, 0.005);
  ASSERT_FALSE(phenethyl.empty());
  EXPECT_EQ(1, phenethyl.front().cuts);
  for (const auto& e : phenethyl) EXPECT_FALSE(holds(e, kVerapamilNMethyl));
  // 303.2067 (C18H27N2O2+): cut at the benzylic bond, the iminium ion that holds the N-methyl.
  const auto amine = annotator.Explain(303.2067, 0.005);
  ASSERT_FALSE(amine.empty());
  for (const auto& e : amine) EXPECT_TRUE(holds(e, kVerapamilNMethyl));
  EXPECT_EQ(1, amine.front().cuts);
  EXPECT_EQ(0, amine.front().hydrogenShift);
  // Nothing of the drug weighs 123.4567.
  EXPECT_TRUE(annotator.Explain(123.4567, 0.005).empty());
}

TEST(FragmentAnnotation, AnIsotopePeakHoldsTheAtomsOfItsLighterIon) {
  // Cetirizine's chlorobenzhydryl cation C13H10(35)Cl+ at 201.0466 and its 37Cl peak at 203.0425
  // (MSBNK-Athens_Univ, both among its five most intense peaks): the same part explains both.
  const Molecule molecule = Molecule::FromSmiles("N1(C(c2ccc(Cl)cc2)c2ccccc2)CCN(CCOCC(O)=O)CC1");
  const FragmentAnnotator annotator(molecule.Graph(), 1);
  const auto light = annotator.Explain(201.0466, 0.005);
  const auto heavy = annotator.Explain(203.0425, 0.005);
  ASSERT_EQ(1u, light.size());
  ASSERT_EQ(1u, heavy.size());
  EXPECT_EQ(light.front().atoms, heavy.front().atoms);
  EXPECT_NEAR(203.0436, heavy.front().mz, 0.0005);
}

TEST(FragmentAnnotation, ACrossConjugatedRingOpens) {
  // Daidzein's chromone is aromatic to RDKit, but its retro-Diels-Alder ion C7H5O3+ (137.023,
  // MSBNK-UFZ) is the A ring with C4=O and O1, freed by cutting O1-C2 and C3-C4.
  const Molecule molecule = Molecule::FromSmiles("OC1=CC=C(C=C1)C1=COC2=CC(O)=CC=C2C1=O");
  const FragmentAnnotator annotator(molecule.Graph(), 1);
  const auto rda = annotator.Explain(137.0233, 0.005);
  ASSERT_FALSE(rda.empty());
  EXPECT_EQ(2, rda.front().cuts);
  EXPECT_EQ((std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18}), rda.front().atoms);
}

TEST(FragmentAnnotation, AzolesWithThreeNitrogensLoseN2) {
  // Losartan's biphenylmethyl ion loses N2 from its tetrazole: 207.092 (C14H11N2+, MSBNK-Eawag and
  // MSBNK-BAFG), freed from the imidazole (atoms 0-8, 27-29) and two of the ring's four nitrogens.
  const Molecule molecule = Molecule::FromSmiles("CCCCC1=NC(=C(N1CC2=CC=C(C=C2)C3=CC=CC=C3C4=NNN=N4)CO)Cl");
  const FragmentAnnotator annotator(molecule.Graph(), 1);
  const auto lost = annotator.Explain(207.0917, 0.005);
  ASSERT_FALSE(lost.empty());
  const auto& atoms = lost.front().atoms;
  EXPECT_EQ(16u, atoms.size());
  EXPECT_EQ(9, atoms.front());
  EXPECT_EQ(2, std::count_if(atoms.begin(), atoms.end(), [](int a) { return a >= 23 && a <= 26; }));
  EXPECT_TRUE(std::none_of(atoms.begin(), atoms.end(), [](int a) { return a >= 27; }));
  // Benzotriazole's 92.050 (C6H6N+, MSBNK-BAFG): the benzene ring and one of the three nitrogens.
  const Molecule benzotriazole = Molecule::FromSmiles("C1=CC2=NNN=C2C=C1");
  const auto aniline = FragmentAnnotator(benzotriazole.Graph(), 1).Explain(92.0492, 0.005);
  ASSERT_FALSE(aniline.empty());
  EXPECT_EQ(7u, aniline.front().atoms.size());
}

TEST(FragmentAnnotation, ToleranceFollowsTheDecimalsWritten) {
  struct Case {
    double mz;
    double tolerance;
  };
  for (const Case& c : {Case{285.1, 0.05}, Case{270.0915, kLeastTolerance}, Case{300, 0.5}, Case{58.07, kLeastTolerance}})
    EXPECT_DOUBLE_EQ(c.tolerance, FragmentAnnotator::ToleranceOf(c.mz)) << c.mz;
}

struct Choice {
  const char* what;
  int count;
  const char* formula;
  double fragment;
  bool unchanged;
  bool shifted;
  const char* reason;  ///< the start of the reason
};

TEST(ProductIonChoice, DiphenhydramineMetabolitesKeepTheFragmentsTheirSitesAllow) {
  const Molecule molecule = Molecule::FromSmiles(kDiphenhydramine);
  const auto chooser = MakeProductIonChooser(molecule, TransformationSuggester().Suggest(molecule), 1);
  const std::vector<Choice> cases = {
      // The dimethyliminium ion C3H8N+ holds both methyls; the benzhydryl cation C13H11+ neither.
      {"N-methyl inside", -1, "CH2", 58.0651, false, true, "fragment 1 holds the N-methyl: shifted"},
      {"N-methyl outside", -1, "CH2", 167.0855, true, false, "fragment 1 holds none of the N-methyl: unchanged"},
      {"no part explains it", -1, "CH2", 123.4567, true, true, "fragment 1: no part of the structure explains"},
      {"no site for the change", 1, "Cl", 167.0855, true, true, "fragment 1: the structure offers no sites"},
      // The glucuronide leaves first, whatever the fragment holds.
      {"conjugate", 1, "C6H8O6", 58.0651, true, false, "fragment 1: N-glucuronidation"},
      // Heavier than the demethylated precursor (242.15): only the shifted product can be there.
      {"above the metabolite", -1, "CH2", 250.0, false, true, "fragment 1 lies above the metabolite's precursor"},
  };
  for (const Choice& c : cases) {
    const ProductChoice choice = chooser->Choose(c.count, c.formula, 0, c.fragment);
    EXPECT_EQ(c.unchanged, choice.unchanged) << c.what << ": " << choice.reason;
    EXPECT_EQ(c.shifted, choice.shifted) << c.what << ": " << choice.reason;
    EXPECT_EQ(0u, choice.reason.find(c.reason)) << c.what << ": " << choice.reason;
  }
}

// Choices on drugs of the shared set, each with the spectrum that shows the behaviour.
struct DrugChoice {
  const char* what;
  const char* smiles;
  int count;
  const char* formula;
  double fragment;
  bool unchanged;
  bool shifted;
  const char* reason;  ///< a part of the reason
};

TEST(ProductIonChoice, WhatARowsChangeDoesToTheFragments) {
  constexpr const char* kCarbamazepine = "NC(=O)N1c2ccccc2C=Cc3ccccc13";
  constexpr const char* kSacubitril = "CCOC(=O)C(C)CC(CC1=CC=C(C=C1)C2=CC=CC=C2)NC(=O)CCC(=O)O";
  constexpr const char* kSulfadimethoxine = "COc1cc(nc(n1)OC)NS(=O)(=O)c2ccc(cc2)N";
  constexpr const char* kLosartan = "CCCCC1=NC(=C(N1CC2=CC=C(C=C2)C3=CC=CC=C3C4=NNN=N4)CO)Cl";
  constexpr const char* kRanitidine = "CNC(=C[N+](=O)[O-])NCCSCC1=CC=C(O1)CN(C)C";
  constexpr const char* kDeprenyl = "C[C@H](Cc1ccccc1)N(C)CC#C";
  const std::vector<DrugChoice> cases = {
      // 10-hydroxy-10,11-dihydrocarbamazepine loses its water before HNCO (MSBNK-Athens_Univ-AU228203:
      // 194.0956 the base peak, no 212.106): the iminostilbene that holds the hydrated C=C shows unchanged.
      {"hydration", kCarbamazepine, 1, "H2O", 194.0964, true, false, "whose water leaves first"},
      // The N4-acetyl of sulfadimethoxine leaves as ketene: its sulfanilyl ion shows at 198.022 and
      // 156.009 (MSBNK-Athens_Univ-AU201103, 30 eV). A fragment without the aniline stays unchanged.
      {"acetanilide loses ketene", kSulfadimethoxine, 1, "C2H2O", 156.0114, true, true, ": both"},
      {"acetanilide not held", kSulfadimethoxine, 1, "C2H2O", 156.0768, true, false, "holds none of"},
      // 10,11-dihydrocarbamazepine's ion of HNCO loss (196.112) gives up H2 for the iminostilbene
      // again: 194.097 is its base peak at 40 (MSBNK-BAFG-CSL2311094716).
      {"reduced bridge gives H2 back", kCarbamazepine, 1, "H2", 194.0964, true, true, "also undoes: both"},
      // Losartan's alcohol to the acid (+O-H2): the ion that lost the alcohol's water (171.068) holds
      // the carbon, and the acid's acylium shows at 185.047 (MSBNK-BAFG, 40). The acid's weight is
      // the common rule's, against the minor methylene-to-ketone sites of the butyl chain.
      {"alcohol to acid at its carbon", kLosartan, 1, "O-H2", 171.0677, false, true, "by reactivity: shifted"},
      // Ranitidine's N-methyl on the nitroethenediamine shares its lone pair with the nitro-ene, as
      // an amide's: desmethylranitidine is the dimethylamine's, so the nitroethenediamine ion
      // 176.049 shows unchanged (MSBNK-BAFG, 30).
      {"vinylogous amide's methyl stays", kRanitidine, -1, "CH2", 176.0494, true, false, "by reactivity: unchanged"},
      // Sacubitril's ethyl ester to sacubitrilat: the ethyl leaves, not the whole ester. 266.154, the
      // ion left once ethanol and the succinyl side are lost, holds none of it (sacubitrilat shows it
      // unchanged, MSBNK-Eawag); the amine left once the succinyl amide is cut (312.196) holds it.
      {"ester's ethyl not held", kSacubitril, -1, "C2H4", 266.1539, true, false, "holds none of"},
      {"ester's ethyl held", kSacubitril, -1, "C2H4", 312.1958, false, true, "holds the sites of ester hydrolysis"},
      // Deprenyl +O: the tertiary amine's N-oxide weighs as much as a ring's hydroxylations, so the
      // phenylpropyl cation 119.086 that holds the ring but not the nitrogen is not judged shifted.
      {"N-oxide against the ring", kDeprenyl, 1, "O", 119.0856, true, true, "by reactivity"},
  };
  for (const DrugChoice& c : cases) {
    const Molecule molecule = Molecule::FromSmiles(c.smiles);
    const auto chooser = MakeProductIonChooser(molecule, TransformationSuggester().Suggest(molecule), 1);
    const ProductChoice choice = chooser->Choose(c.count, c.formula, 0, c.fragment);
    EXPECT_EQ(c.unchanged, choice.unchanged) << c.what << ": " << choice.reason;
    EXPECT_EQ(c.shifted, choice.shifted) << c.what << ": " << choice.reason;
    EXPECT_NE(std::string::npos, choice.reason.find(c.reason)) << c.what << ": " << choice.reason;
  }
}

TEST(ProductIonChoice, SitesWeighedByReactivityDecideAnOxidation) {
  // Verapamil +O: the row's sites lie on both sides of every cut, so no fragment holds all or none
  // of them, and it is the reactivity that decides. The amine fragment holds the tertiary amine's
  // N-oxide and one activated ring, the phenethyl cation only the other ring: the amine's share
  // is the larger, and each reason gives its share and its verdict.
  const Molecule molecule = Molecule::FromSmiles(kVerapamil);
  const auto chooser = MakeProductIonChooser(molecule, TransformationSuggester().Suggest(molecule), 1);
  auto share = [&](double fragment) {
    const ProductChoice choice = chooser->Choose(1, "O", 1, fragment);
    EXPECT_TRUE(choice.unchanged || choice.shifted) << fragment;
    const char* verdict = choice.unchanged && choice.shifted ? ": both" : choice.shifted ? ": shifted" : ": unchanged";
    EXPECT_NE(std::string::npos, choice.reason.find(verdict)) << choice.reason;
    const auto at = choice.reason.find(" holds ");
    EXPECT_NE(std::string::npos, choice.reason.find("by reactivity")) << choice.reason;
    return at == std::string::npos ? -1 : std::stoi(choice.reason.substr(at + 7));
  };
  const int amine = share(303.2067), phenethyl = share(165.0910);
  for (const double fragment : {150.0675, 260.1645}) EXPECT_GE(share(fragment), 0) << fragment;
  EXPECT_GT(amine, phenethyl);
  EXPECT_GT(phenethyl, 0);
}

}  // namespace
}  // namespace structure
