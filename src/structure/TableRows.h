#pragma once
// A row of the transformations table judged by the sites the structure offers: its whole change
// in atoms (count times formula) made of the suggested reactions, each at a site of its own, so
// that a double oxidation finds two hydroxylation sites and a glucuronide-sulfate a hydroxyl for
// each. Plain C++ over the rows the structure module made: the program links it, RDKit stays in
// the module.

#include <string>
#include <string_view>
#include <vector>

#include "chemistry/MoleculeFormula.h"
#include "structure/TransformationSuggester.h"

namespace structure {

/// The most reactions one row is made of.
inline constexpr int kMaxSteps = 6;

/// What the structure says of one row.
struct RowMatch {
  bool found = false;                 ///< the sites allow the row's whole change
  bool atCarboxylicAcid = false;  ///< every way found takes a conjugate at a carboxylic acid
  /// The reactions, fewest first: "aromatic hydroxylation (4 sites)", "2 x (aromatic
  /// hydroxylation (7 sites) / aliphatic hydroxylation (1 site))", "A (1 site) + B (1 site)".
  std::string name;
};

class RowMatcher {
 public:
  /// `rows` as the structure module suggested them; kept by reference.
  explicit RowMatcher(const std::vector<Suggestion>& rows);

  /// The row of `count` times `formula` (the table's grammar). Not found when the formula does
  /// not read or the change is empty.
  RowMatch Match(int count, std::string_view formula) const;

  struct Step {
    std::vector<long long> change;  ///< per element of m_elements
    const Suggestion* row;
    std::vector<const std::vector<int>*> sites;  ///< every site of the row's rules
    std::vector<bool> atAcid;                    ///< per site: a conjugate at a carboxylic acid
  };

 private:
  std::vector<int> m_elements;  // atomic numbers any row changes
  std::vector<Step> m_steps;    // one per distinct change
};

}  // namespace structure
