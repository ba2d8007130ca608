#pragma once
// The transformation table a structure allows: the rules matched against the drug, one
// suggestion per formula change, named after the rules and their sites.

#include <cstdint>
#include <string>
#include <vector>

#include "structure/StructureSites.h"
#include "structure/TransformationRules.h"

namespace structure {

/// One rule that found sites.
struct SiteCount {
  const TransformationRule* rule;  ///< the rule (points into the rule table)
  int sites;                       ///< distinct sites found
  /// Per site, its atoms, the one that reacts first: two reactions need two sites, and a
  /// reaction takes a site whose reacting atom another's site holds.
  std::vector<std::vector<int>> atoms;
};

/// One row for the transformations table.
struct Suggestion {
  std::string formula;             ///< formula change in the editor's grammar
  int16_t count = 0;               ///< times gained (positive) or lost (negative)
  std::string name;                ///< "aromatic hydroxylation (3 sites) / N-oxidation (tertiary amine) (1 site)"
  std::vector<SiteCount> reasons;  ///< the rules giving this change, in table order
  Likelihood likelihood = Likelihood::Minor;  ///< the likeliest of its rules'

  /// True when every site of the row is a conjugate at a carboxylic acid. Inline: code outside
  /// the module may call it on rows the module made (StructureModule.h).
  bool OnlyAtCarboxylicAcid() const {
    if (reasons.empty()) return false;
    for (const auto& r : reasons)
      if (!r.rule->atCarboxylicAcid) return false;
    return true;
  }
};

/// Which phases to suggest.
struct PhaseChoice {
  bool phaseI = true;   ///< functionalisations
  bool phaseII = true;  ///< conjugations, combined rows included
};

/// "aromatic hydroxylation (3 sites)", "N-oxidation (1 site)".
std::string SiteName(std::string_view ruleName, int sites);

/// The rules compiled once, matched against any number of structures.
class TransformationSuggester {
 public:
  /// @throw platform::Error when a rule's SMARTS cannot be compiled.
  explicit TransformationSuggester(const std::vector<TransformationRule>& rules = TransformationRules());

  /// The rows the structure allows, the likeliest first (by the likeliest of a row's rules, then
  /// in rule order). Rules giving the same formula change (the same formula text and count)
  /// share one row, whose name lists each with its sites; a cut-off rule gives one row per
  /// distinct product. A rule that takes several sites needs that many.
  std::vector<Suggestion> Suggest(const Molecule& molecule, PhaseChoice phases = {}) const;

 private:
  const std::vector<TransformationRule>& m_rules;
  std::vector<SitePattern> m_patterns;
  std::vector<ElementCounts> m_gain, m_lose;  // per rule: a cut-off's atoms gained and given up
};

}  // namespace structure
