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
               std::vector<std::vector<int>> sites) {
  auto row = std::find_if(rows.begin(), rows.end(),
                          [&](const Suggestion& s) { return s.count == count && s.formula == formula; });
  if (row == rows.end()) {
    rows.push_back({std::move(formula), count, {}, {}});
    row = rows.end() - 1;
  }
  const int n = static_cast<int>(sites.size());
  row->reasons.push_back({&rule, n, std::move(sites)});
}

}  // namespace

std::vector<Suggestion> TransformationSuggester::Suggest(const Molecule& molecule, PhaseChoice phases) const {
  std::vector<Suggestion> rows;
  for (std::size_t i = 0; i < m_rules.size(); ++i) {
    const TransformationRule& rule = m_rules[i];
    if ((rule.phase == Phase::I && !phases.phaseI) || (rule.phase == Phase::II && !phases.phaseII)) continue;
    const SitePattern& pattern = m_patterns[i];
    if (rule.kind == ChangeKind::Fixed) {
      if (auto sites = pattern.Sites(molecule); !sites.empty())
        addReason(rows, std::string(rule.formula), rule.count, rule, std::move(sites));
      continue;
    }
    // Cut-off: the part that leaves, less the hydrogen the kept atom takes back; one row per
    // distinct part. A part without a hydrogen to give would need a gain and a loss at once,
    // which the rule does not describe.
    std::vector<std::pair<std::string, std::vector<std::vector<int>>>> parts;
    auto sites = pattern.Sites(molecule);
    auto cut = pattern.CutOffParts(molecule);
    for (std::size_t s = 0; s < cut.size() && s < sites.size(); ++s) {
      auto& part = cut[s];
      if (!part || (*part)["H"] < 1) continue;
      --(*part)["H"];
      std::string formula = HillFormula(*part);
      auto seen = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == formula; });
      if (seen == parts.end()) parts.emplace_back(std::move(formula), std::vector<std::vector<int>>{std::move(sites[s])});
      else seen->second.push_back(std::move(sites[s]));
    }
    for (auto& [formula, found] : parts) addReason(rows, std::move(formula), rule.count, rule, std::move(found));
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
