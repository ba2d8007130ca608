// Suggestions for real drugs, from their structures: the sites each rule finds, counted by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/sim/Components.h"
#include "platform/Error.h"
#include "structure/TransformationSuggester.h"
#include "transformations/TRansFrm.h"

namespace structure {
namespace {

/// A rule and the sites the drug has for it (0: the rule must not fire).
struct Expect {
  const char* rule;
  int sites;
};

struct Drug {
  const char* name;
  const char* smiles;
  const char* formula;  ///< the drug's own formula, a check that the SMILES is the drug
  std::vector<Expect> expect;
};

const std::vector<Drug>& drugs() {
  static const std::vector<Drug> table = {
      {"diclofenac",
       "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl",
       "C14H11Cl2NO2",
       {
           {"aromatic hydroxylation", 7},  // 4 CH on the phenylacetic ring, 3 on the dichloroanilino ring
           {"aliphatic hydroxylation", 1},  // the benzylic CH2 of the acetic acid
           {"acyl glucuronidation", 1},     // the one carboxylic acid
           {"glycine conjugation", 1},
           {"taurine conjugation", 1},
           {"N-demethylation", 0},          // the NH carries two aryl groups and no alkyl
           {"N-dealkylation", 0},
           {"N-glucuronidation (amine)", 0},  // a diarylamine
           {"glutathione conjugation (aryl chloride)", 0},  // neither ring is activated
       }},
      {"codeine",
       "CN1CCC23C4C1CC5=C2C(=C(C=C5)OC)OC3C(C=C4)O",
       "C18H21NO3",
       {
           {"O-demethylation", 1},              // the aryl methyl ether
           {"N-demethylation", 1},              // the N-methyl
           {"glucuronidation (alcohol)", 1},    // the 6-hydroxyl
           {"glucuronidation (phenol)", 0},     // the phenol is methylated
           {"N-oxidation (tertiary amine)", 1},
           {"aromatic hydroxylation", 2},       // two CH left on the benzene ring
           {"N-dealkylation", 0},               // the other N-C bonds lie in rings
           {"epoxidation", 1},                  // the 7,8 double bond
       }},
      {"acetaminophen",
       "CC(=O)Nc1ccc(O)cc1",
       "C8H9NO2",
       {
           {"glucuronidation (phenol)", 1},
           {"sulfation (phenol)", 1},
           {"N-acetylation", 0},             // the amine is acetylated already
           {"amide hydrolysis (amine)", 1},  // to 4-aminophenol
           {"aromatic hydroxylation", 4},
           {"N-glucuronidation (amine)", 0},  // an amide nitrogen
           {"aromatic hydroxylation + glucuronidation", 4},
       }},
      {"caffeine",
       "Cn1cnc2c1c(=O)n(C)c(=O)n2C",
       "C8H10N4O2",
       {
           {"N-demethylation", 3},         // N1, N3 and N7 each carry a methyl
           {"aromatic hydroxylation", 1},  // C8-H, to 1,3,7-trimethyluric acid
           {"N-oxidation (pyridine)", 0},  // the only bare ring nitrogen is in the five-membered ring
           {"glucuronidation (phenol)", 0},
       }},
  };
  return table;
}

int sitesOf(const std::vector<Suggestion>& rows, std::string_view rule) {
  int sites = 0;
  for (const auto& row : rows)
    for (const auto& reason : row.reasons)
      if (reason.rule->name == rule) sites += reason.sites;
  return sites;
}

const Suggestion* rowWith(const std::vector<Suggestion>& rows, std::string_view rule) {
  for (const auto& row : rows)
    for (const auto& reason : row.reasons)
      if (reason.rule->name == rule) return &row;
  return nullptr;
}

TEST(TransformationSuggester, SitesOfRealDrugs) {
  const TransformationSuggester suggester;
  for (const Drug& drug : drugs()) {
    SCOPED_TRACE(drug.name);
    const Molecule molecule = Molecule::FromSmiles(drug.smiles);
    EXPECT_EQ(HillFormula(molecule.Elements()), drug.formula);
    const auto rows = suggester.Suggest(molecule);
    for (const Expect& e : drug.expect) EXPECT_EQ(sitesOf(rows, e.rule), e.sites) << e.rule;
  }
}

TEST(TransformationSuggester, RowsShareOneFormulaChangeAndNameEachRule) {
  const TransformationSuggester suggester;
  const auto codeine = suggester.Suggest(Molecule::FromSmiles(drugs()[1].smiles));
  // Every +O rule lands in one row, so the table gets one oxidation offset. Aliphatic: C10, C14
  // and C15, the sp3 C-H with carbon neighbours only (C9, C16, C5 and C6 touch N or O).
  const Suggestion* oxygen = rowWith(codeine, "aromatic hydroxylation");
  ASSERT_NE(oxygen, nullptr);
  EXPECT_EQ(oxygen->formula, "O");
  EXPECT_EQ(oxygen->count, 1);
  EXPECT_EQ(oxygen->name,
            "aromatic hydroxylation (2 sites) / aliphatic hydroxylation (3 sites) / N-oxidation (tertiary amine) "
            "(1 site) / epoxidation (1 site)");
  std::set<std::pair<std::string, int>> changes;
  for (const auto& row : codeine) EXPECT_TRUE(changes.insert({row.formula, row.count}).second) << row.formula;
}

TEST(TransformationSuggester, CutOffPartsAreLostLessTheHydrogenTakenBack) {
  const TransformationSuggester suggester;
  struct Case {
    const char* what;
    const char* smiles;
    const char* rule;
    const char* formula;  // the loss, count -1
  };
  for (const Case& c : std::vector<Case>{
           {"acetaminophen to 4-aminophenol", "CC(=O)Nc1ccc(O)cc1", "amide hydrolysis (amine)", "C2H2O"},
           // N-benzyl: C6H5-CH2 leaves as benzaldehyde
           {"N-benzylpiperidine to piperidine", "C1CCN(Cc2ccccc2)CC1", "N-dealkylation", "C7H6"},
           // ethyl ester: the ethyl leaves, the acid stays
           {"ethyl benzoate to benzoic acid", "CCOC(=O)c1ccccc1", "ester hydrolysis (acid)", "C2H4"},
       }) {
    SCOPED_TRACE(c.what);
    const auto rows = suggester.Suggest(Molecule::FromSmiles(c.smiles));
    const Suggestion* row = rowWith(rows, c.rule);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->formula, c.formula);
    EXPECT_EQ(row->count, -1);
  }
}

TEST(TransformationSuggester, PhasesAndCarboxylicAcidConjugates) {
  const TransformationSuggester suggester;
  const Molecule diclofenac = Molecule::FromSmiles(drugs()[0].smiles);
  const auto phaseI = suggester.Suggest(diclofenac, {true, false});
  const auto phaseII = suggester.Suggest(diclofenac, {false, true});
  EXPECT_EQ(sitesOf(phaseI, "acyl glucuronidation"), 0);
  EXPECT_EQ(sitesOf(phaseI, "aromatic hydroxylation"), 7);
  EXPECT_EQ(sitesOf(phaseII, "aromatic hydroxylation"), 0);
  EXPECT_EQ(sitesOf(phaseII, "aromatic hydroxylation + glucuronidation"), 7);

  // Diclofenac's glucuronide can only be the acyl glucuronide; acetaminophen's is at the phenol.
  const Suggestion* acyl = rowWith(phaseII, "acyl glucuronidation");
  ASSERT_NE(acyl, nullptr);
  EXPECT_TRUE(acyl->OnlyAtCarboxylicAcid());
  const auto acetaminophen = suggester.Suggest(Molecule::FromSmiles(drugs()[2].smiles));
  const Suggestion* phenol = rowWith(acetaminophen, "glucuronidation (phenol)");
  ASSERT_NE(phenol, nullptr);
  EXPECT_FALSE(phenol->OnlyAtCarboxylicAcid());
}

TEST(TransformationSuggester, UnreadableStructuresCarryRDKitsReason) {
  struct Case {
    const char* smiles;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{{"C1CC", "unclosed ring"},
                                         {"c1cccc1", "Can't kekulize mol"},
                                         {"C(C)(C)(C)(C)C", "Explicit valence for atom # 0 C, 5"},
                                         {"", "it holds no atom"}}) {
    try {
      (void)Molecule::FromSmiles(c.smiles);
      ADD_FAILURE() << c.smiles << " was read";
    } catch (const platform::Error& e) {
      EXPECT_NE(e.description().find("the SMILES could not be read: "), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(c.reason), std::string::npos) << e.description();
    }
  }
}

TEST(TransformationSuggester, MolfileReadsLikeItsSmiles) {
  // Acetaminophen drawn as a V2000 molfile (hydrogens implicit).
  const std::string molfile =
      "acetaminophen\n  hand-written\n\n"
      " 11 11  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.5981    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    3.8971    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    5.1962    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    6.4952    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    6.4952    2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    7.7942    3.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    5.1962    3.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    3.8971    2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0\n  2  3  2  0\n  2  4  1  0\n  4  5  1  0\n  5  6  2  0\n  6  7  1  0\n"
      "  7  8  2  0\n  8  9  1  0\n  8 10  1  0\n 10 11  2  0\n 11  5  1  0\n"
      "M  END\n";
  const Molecule fromFile = Molecule::FromMolBlock(molfile);
  EXPECT_EQ(HillFormula(fromFile.Elements()), "C8H9NO2");
  const TransformationSuggester suggester;
  const auto a = suggester.Suggest(fromFile);
  const auto b = suggester.Suggest(Molecule::FromSmiles(drugs()[2].smiles));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].name, b[i].name);
  EXPECT_THROW((void)Molecule::FromMolBlock("not a molfile\n"), platform::Error);
}

TEST(TransformationRules, EveryRuleCompilesCitesASourceAndHasAFormulaTheEditorReads) {
  host::sim::registerComponents();
  std::set<std::string_view> keys;
  for (const auto& ref : RuleReferences()) keys.insert(ref.key);
  for (const auto& rule : TransformationRules()) {
    SCOPED_TRACE(std::string(rule.name));
    EXPECT_NO_THROW(SitePattern{std::string(rule.siteSmarts)});
    EXPECT_EQ(keys.count(rule.reference), 1u);
    EXPECT_NE(rule.count, 0);
    if (rule.kind == ChangeKind::Fixed) EXPECT_NE(orvalis::TRansFrm::FormulaMass(std::string(rule.formula)), 0.0);
    else EXPECT_TRUE(rule.formula.empty());
  }
}

}  // namespace
}  // namespace structure
