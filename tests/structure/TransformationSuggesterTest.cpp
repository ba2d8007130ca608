// Suggestions for real drugs, from their structures: the sites each rule finds, counted by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "chemistry/Elements.h"
#include "chemistry/MoleculeFormula.h"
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

/// A metabolite the table must hold: its row's change and a rule the row names.
struct Metabolite {
  const char* what;
  int count;
  const char* formula;  ///< as the row holds it
  const char* rule;
};

struct DrugTable {
  const char* name;
  const char* smiles;
  const char* formula;  ///< the drug's own formula, a check that the SMILES is the drug
  std::vector<Metabolite> metabolites;
};

// The products a metabolism scientist expects of each drug; every one keeps the drug's core.
TEST(TransformationSuggester, RealDrugsGetTheirKnownMetabolitesOnTheDrugSide) {
  const std::vector<DrugTable> drugs = {
      {"verapamil",
       "COC1=CC=C(CCN(C)CCCC(C#N)(C(C)C)C2=CC(OC)=C(OC)C=C2)C=C1OC",
       "C27H38N2O4",
       {{"norverapamil", -1, "CH2", "N-demethylation"},
        {"O-desmethylverapamil", -1, "CH2", "O-demethylation"},
        // The homoveratryl group leaves; the amine with the nitrile stays.
        {"D-617", -1, "C10H12O2", "N-dealkylation"},
        {"D-620, the primary amine", -1, "C11H14O2", "N-dealkylation + N-demethylation"}}},
      {"propranolol",
       "CC(C)NCC(O)COc1cccc2ccccc12",
       "C16H21NO2",
       {{"4-hydroxypropranolol", 1, "O", "aromatic hydroxylation"},
        {"N-desisopropylpropranolol", -1, "C3H6", "N-deisopropylation"},
        // Deaminated to the aldehyde, which is oxidised to the acid.
        {"naphthoxylactic acid", 1, "O2-C3H9N", "oxidative deamination (to the carboxylic acid)"},
        {"propranolol glucuronide", 1, "C6O6H8", "glucuronidation (alcohol)"}}},
      {"tamoxifen",
       "CC/C(=C(\\c1ccccc1)c1ccc(OCCN(C)C)cc1)c1ccccc1",
       "C26H29NO",
       {{"N-desmethyltamoxifen", -1, "CH2", "N-demethylation"},
        {"N,N-didesmethyltamoxifen", -2, "CH2", "N,N-didemethylation"},
        {"4-hydroxytamoxifen", 1, "O", "aromatic hydroxylation"},
        {"tamoxifen N-oxide", 1, "O", "N-oxidation (tertiary amine)"}}},
      {"ibuprofen",
       "CC(C)Cc1ccc(cc1)C(C)C(=O)O",
       "C13H18O2",
       {{"2-hydroxyibuprofen", 1, "O", "aliphatic hydroxylation"},
        {"carboxyibuprofen", 1, "O2-H2", "methyl oxidation (to the carboxylic acid)"},
        {"ibuprofen acyl glucuronide", 1, "C6O6H8", "acyl glucuronidation"}}},
      {"sertraline",
       "CN[C@H]1CC[C@@H](c2ccc(Cl)c(Cl)c2)c2ccccc12",
       "C17H17Cl2N",
       {{"norsertraline", -1, "CH2", "N-demethylation"},
        {"sertraline ketone", 1, "O-CH5N", "oxidative deamination (to the ketone)"}}},
      {"carbamazepine",
       "NC(=O)N1c2ccccc2C=Cc2ccccc12",
       "C15H12N2O",
       {{"carbamazepine-10,11-epoxide", 1, "O", "epoxidation"},
        {"10,11-dihydrodiol", 1, "H2O2", "dihydrodiol"},
        {"2-hydroxycarbamazepine", 1, "O", "aromatic hydroxylation"}}},
  };
  const TransformationSuggester suggester;
  for (const DrugTable& drug : drugs) {
    SCOPED_TRACE(drug.name);
    const Molecule molecule = Molecule::FromSmiles(drug.smiles);
    ASSERT_EQ(HillFormula(molecule.Elements()), drug.formula);
    const auto rows = suggester.Suggest(molecule);
    for (const Metabolite& m : drug.metabolites) {
      SCOPED_TRACE(m.what);
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const Suggestion& s) { return s.count == m.count && s.formula == m.formula; });
      ASSERT_NE(row, rows.end());
      EXPECT_NE(row->name.find(std::string(m.rule) + " ("), std::string::npos) << row->name;
    }
    // No product loses the drug's core: each keeps at least half of its heavy atoms (tamoxifen's
    // cut at its amine once kept dimethylamine, -C24H22O).
    const auto parent = *chemistry::MoleculeFormula::parse(drug.formula);
    auto heavy = [](const chemistry::MoleculeFormula& f) {
      long long n = 0;
      for (int z = 2; z <= chemistry::kElementCount; ++z) n += f.count(z);
      return n;
    };
    for (const Suggestion& row : rows) {
      const auto change = chemistry::MoleculeFormula::parseTransformation(row.formula);
      ASSERT_TRUE(change) << row.formula;
      const auto product = parent.plus(*change, row.count);
      ASSERT_TRUE(product);
      EXPECT_GE(2 * heavy(*product), heavy(parent)) << row.name << ": " << row.count << " x " << row.formula;
    }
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

TEST(TransformationSuggester, ACutKeepsTheSideThatBearsTheCore) {
  const TransformationSuggester suggester;
  struct Case {
    const char* what;
    const char* smiles;
    const char* rule;
    int count;
    const char* formula;
  };
  for (const Case& c : std::vector<Case>{
           {"acetaminophen to 4-aminophenol", "CC(=O)Nc1ccc(O)cc1", "amide hydrolysis (amine)", -1, "C2H2O"},
           // A 4-chlorobenzyl is no small group: the larger side, the piperidine's, stays.
           {"N-(4-chlorobenzyl)-4-phenylpiperidine to 4-phenylpiperidine", "Clc1ccc(CN2CCC(CC2)c2ccccc2)cc1",
            "N-dealkylation", -1, "C7H5Cl"},
           // ethyl ester: the ethyl leaves, the acid stays
           {"ethyl benzoate to benzoic acid", "CCOC(=O)c1ccccc1", "ester hydrolysis (acid)", -1, "C2H4"},
           // The other way round: the acid is the smaller side, the alcohol stays.
           {"phenethyl acetate to phenethyl alcohol", "CC(=O)OCCc1ccccc1", "ester hydrolysis (alcohol)", -1, "C2H2O"},
           // Amphetamine: the primary amine leaves as ammonia, phenylacetone stays.
           {"amphetamine to phenylacetone", "CC(N)Cc1ccccc1", "oxidative deamination (to the ketone)", 1, "O-H3N"},
           // A salt's other ion is no side of the cut: sertraline's ketone as from the base.
           {"sertraline hydrochloride to its ketone", "CN[C@H]1CC[C@@H](c2ccc(Cl)c(Cl)c2)c2ccccc12.Cl",
            "oxidative deamination (to the ketone)", 1, "O-CH5N"},
           // A methyl ether whose carbon side bears the core: the acid of that side.
           {"metoprolol to its acid", "CC(C)NCC(COC1=CC=C(C=C1)CCOC)O", "O-dealkylation (to the carboxylic acid)", 1,
            "O-CH4"},
       }) {
    SCOPED_TRACE(c.what);
    const auto rows = suggester.Suggest(Molecule::FromSmiles(c.smiles));
    const Suggestion* row = rowWith(rows, c.rule);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->formula, c.formula);
    EXPECT_EQ(row->count, c.count);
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
  const Molecule methane = Molecule::FromSmiles("C");
  for (const auto& rule : TransformationRules()) {
    SCOPED_TRACE(std::string(rule.name));
    EXPECT_NO_THROW(SitePattern{std::string(rule.siteSmarts)});
    EXPECT_EQ(keys.count(rule.reference), 1u);
    EXPECT_GE(rule.sitesTaken, 1);
    if (rule.kind == ChangeKind::Fixed) {
      EXPECT_NE(orvalis::TRansFrm::FormulaMass(std::string(rule.formula)), 0.0);
      // A reaction at k sites at once is at least k reactions.
      EXPECT_GE(std::abs(rule.count), rule.sitesTaken);
      continue;
    }
    EXPECT_TRUE(rule.formula.empty());
    EXPECT_EQ(rule.count, 0);
    EXPECT_FALSE(rule.gain.empty() && rule.lose.empty());
    for (const auto part : {rule.gain, rule.lose})
      EXPECT_TRUE(part.empty() || chemistry::MoleculeFormula::parse(part)) << part;
    // The pattern maps the two atoms of the bond it cuts.
    EXPECT_NO_THROW((void)SitePattern(std::string(rule.siteSmarts)).CutOffParts(methane));
  }
}

}  // namespace
}  // namespace structure
