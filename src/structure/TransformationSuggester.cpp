#include "structure/TransformationSuggester.h"

#include <algorithm>
#include <string>

namespace structure {

std::string SiteName(std::string_view ruleName, int sites) {
  return std::string(ruleName) + " (" + std::to_string(sites) + (sites == 1 ? " site)" : " sites)");
}

TransformationSuggester::TransformationSuggester(const std::vector<TransformationRule>& rules) : m_rules(rules) {
  m_patterns.reserve(rules.size());
  for (const auto& rule : rules) m_patterns.emplace_back(std::string(rule.siteSmarts));
}

namespace {

void addReason(std::vector<Suggestion>& rows, std::string formula, int16_t count, const TransformationRule& rule,
               int sites) {
  auto row = std::find_if(rows.begin(), rows.end(),
                          [&](const Suggestion& s) { return s.count == count && s.formula == formula; });
  if (row == rows.end()) {
    rows.push_back({std::move(formula), count, {}, {}});
    row = rows.end() - 1;
  }
  row->reasons.push_back({&rule, sites});
}

}  // namespace

std::vector<Suggestion> TransformationSuggester::Suggest(const Molecule& molecule, PhaseChoice phases) const {
  std::vector<Suggestion> rows;
  for (std::size_t i = 0; i < m_rules.size(); ++i) {
    const TransformationRule& rule = m_rules[i];
    if ((rule.phase == Phase::I && !phases.phaseI) || (rule.phase == Phase::II && !phases.phaseII)) continue;
    const SitePattern& pattern = m_patterns[i];
    if (rule.kind == ChangeKind::Fixed) {
      if (const int sites = pattern.CountSites(molecule); sites > 0)
        addReason(rows, std::string(rule.formula), rule.count, rule, sites);
      continue;
    }
    // Cut-off: the part that leaves, less the hydrogen the kept atom takes back; one row per
    // distinct part. A part without a hydrogen to give would need a gain and a loss at once,
    // which the rule does not describe.
    std::vector<std::pair<std::string, int>> parts;
    for (auto& part : pattern.CutOffParts(molecule)) {
      if (!part || (*part)["H"] < 1) continue;
      --(*part)["H"];
      std::string formula = HillFormula(*part);
      auto seen = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == formula; });
      if (seen == parts.end()) parts.emplace_back(std::move(formula), 1);
      else ++seen->second;
    }
    for (auto& [formula, sites] : parts) addReason(rows, std::move(formula), rule.count, rule, sites);
  }
  for (auto& row : rows) {
    for (const auto& reason : row.reasons) {
      if (!row.name.empty()) row.name += " / ";
      row.name += SiteName(reason.rule->name, reason.sites);
    }
  }
  return rows;
}

}  // namespace structure
