// Rows of the transformations table judged by a drug's sites: a multiple or a combined row is
// found when each of its reactions has a site of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/TableRows.h"
#include "structure/TransformationSuggester.h"

namespace structure {
namespace {

struct RowCase {
  const char* what;
  const char* smiles;
  int count;
  const char* formula;  ///< as the table holds it
  bool found;
  bool atAcid;
  const char* name;  ///< expected name when found
};

const char* const kDiclofenac = "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl";
const char* const kAcetaminophen = "CC(=O)Nc1ccc(O)cc1";
const char* const kTyrosol = "OCCc1ccc(O)cc1";         // a phenol and an alcohol
const char* const kHydroxyAcid = "OC(=O)c1ccc(O)cc1";  // a phenol and a carboxylic acid
const char* const kOxidations = "aromatic hydroxylation (7 sites) / aliphatic hydroxylation (1 site)";

TEST(RowMatcher, AMultipleOrCombinedRowNeedsASiteForEachReaction) {
  const std::vector<RowCase> cases = {
      {"one oxidation", kDiclofenac, 1, "O", true, false, kOxidations},
      {"di-oxidation: two of the eight sites", kDiclofenac, 2, "O", true, false, "2 x (aromatic hydroxylation (7 sites) / aliphatic hydroxylation (1 site))"},
      {"tri-oxidation", kDiclofenac, 3, "O", true, false, "3 x (aromatic hydroxylation (7 sites) / aliphatic hydroxylation (1 site))"},
      // Three oxidations rather than a diol, a dehydrogenation and one oxidation.
      {"tri-oxidation: the commonest reaction first", "CC(O)C=Cc1ccccc1", 3, "O", true, false,
       "3 x (aromatic hydroxylation (5 sites) / aliphatic hydroxylation (1 site) / epoxidation (1 site))"},
      {"the same written as parts", kDiclofenac, 1, "O+2*O", true, false, "3 x (aromatic hydroxylation (7 sites) / aliphatic hydroxylation (1 site))"},
      {"glucuronide at the one acid", kDiclofenac, 1, "C6O6H8", true, true, "acyl glucuronidation (1 site)"},
      {"bis-glucuronide: one hydroxyl only", kDiclofenac, 2, "C6O6H8", false, false, ""},
      {"gluc + oxidation: the two-step rule", kDiclofenac, 1, "C6O6H8O", true, false,
       "aromatic hydroxylation + glucuronidation (7 sites) / aliphatic hydroxylation + glucuronidation (1 site)"},
      {"sulfonation: no hydroxyl", kDiclofenac, 1, "SO3", false, false, ""},
      {"an element no reaction brings", kDiclofenac, 1, "Br", false, false, ""},
      {"gluc-sulphate: one phenol cannot take both", kAcetaminophen, 1, "C6O6H8SO3", false, false, ""},
      {"gluc-sulphate: the phenol and the alcohol", kTyrosol, 1, "C6O6H8SO3", true, false,
       "(glucuronidation (phenol) (1 site) / glucuronidation (alcohol) (1 site)) + "
       "(sulfation (phenol) (1 site) / sulfation (alcohol) (1 site))"},
      {"bis-glucuronide: the phenol and the alcohol", kTyrosol, 2, "C6O6H8", true, false,
       "2 x (glucuronidation (phenol) (1 site) / glucuronidation (alcohol) (1 site))"},
      {"bis-glucuronide: one of them at the acid", kHydroxyAcid, 2, "C6O6H8", true, true,
       "2 x (glucuronidation (phenol) (1 site) / acyl glucuronidation (1 site))"},
      {"glucuronide: the phenol spares the acid", kHydroxyAcid, 1, "C6O6H8", true, false,
       "glucuronidation (phenol) (1 site) / acyl glucuronidation (1 site)"},
      // The two methyls share their nitrogen, each its own site.
      {"N-didemethylation", "CN(C)CCc1ccccc1", -2, "CH2", true, false, "2 x N-demethylation (2 sites)"},
      {"N-tridemethylation: two methyls", "CN(C)CCc1ccccc1", -3, "CH2", false, false, ""},
      // One sulfur oxidised twice: the sulfone, a reaction of its own (two hydroxylations at two
      // sites of their own are its row's other way, which the search builds from the one).
      {"di-oxidation of a thioether", "CSc1ccccc1", 2, "O", true, false,
       "dihydroxylation (5 sites) / S-oxidation (sulfone) (1 site)"},
      // Endoxifen: a hydroxylation and a demethylation, each at a site of its own.
      {"hydroxylation and N-demethylation", "CC/C(=C(\\c1ccccc1)c1ccc(OCCN(C)C)cc1)c1ccccc1", 1, "O-CH2", true,
       false,
       "(aromatic hydroxylation (14 sites) / aliphatic hydroxylation (2 sites) / N-oxidation (tertiary amine) "
       "(1 site) / epoxidation (1 site)) + N-demethylation (2 sites)"},
      // Two methyls of one nitrogen: the row of its own is left to the search, which takes two sites.
      {"N,N-didemethylation as a row", "CN(C)CCc1ccccc1", -1, "C2H4", true, false, "2 x N-demethylation (2 sites)"},
      {"no change", kDiclofenac, 0, "O", false, false, ""},
      {"no formula", kDiclofenac, 1, "Xx", false, false, ""},
  };
  const TransformationSuggester suggester;
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = suggester.Suggest(Molecule::FromSmiles(c.smiles));
    const RowMatch match = RowMatcher(rows).Match(c.count, c.formula);
    EXPECT_EQ(match.found, c.found);
    EXPECT_EQ(match.atCarboxylicAcid, c.atAcid);
    EXPECT_EQ(match.name, c.name);
  }
}

}  // namespace
}  // namespace structure
