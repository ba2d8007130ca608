#include "structure/TransformationSuggester.h"

#include <algorithm>
#include <string>

#include "chemistry/Elements.h"
#include "chemistry/MoleculeFormula.h"
#include "platform/ErrorTable.h"

namespace structure {

std::string SiteName(std::string_view ruleName, int sites) {
  return std::string(ruleName) + " (" + std::to_string(sites) + (sites == 1 ? " site)" : " sites)");
}

namespace {

ElementCounts countsOf(std::string_view formula) {
  ElementCounts counts;
  if (formula.empty()) return counts;
  const auto parsed = chemistry::MoleculeFormula::parse(formula);
  if (!parsed) throw platform::makeError(platform::Failure::InvalidArgument, "a rule's formula " + std::string(formula) + " is no formula");
  for (int z = 1; z <= chemistry::kElementCount; ++z)
    if (const auto n = parsed->count(z); n != 0) counts[std::string(chemistry::elementSymbol(z))] = static_cast<int>(n);
  return counts;
}

int heavyAtoms(const ElementCounts& counts) {
  int n = 0;
  for (const auto& [symbol, atoms] : counts) n += symbol == "H" ? 0 : atoms;
  return n;
}

void add(ElementCounts& to, const ElementCounts& what, int times) {
  for (const auto& [symbol, n] : what) to[symbol] += times * n;
}

// A signed change as a row of the table: a loss with count -1, a gain with count 1, and a gain
// with a loss in the grammar's minus part ("O-CH5N"). Nothing for no change.
std::optional<std::pair<std::string, int16_t>> rowOf(const ElementCounts& change) {
  ElementCounts gained, lost;
  for (const auto& [symbol, n] : change) {
    if (n > 0) gained[symbol] = n;
    if (n < 0) lost[symbol] = -n;
  }
  if (gained.empty() && lost.empty()) return std::nullopt;
  if (gained.empty()) return std::make_pair(HillFormula(lost), int16_t{-1});
  if (lost.empty()) return std::make_pair(HillFormula(gained), int16_t{1});
  return std::make_pair(HillFormula(gained) + "-" + HillFormula(lost), int16_t{1});
}

void addReason(std::vector<Suggestion>& rows, std::string formula, int16_t count, const TransformationRule& rule,
               std::vector<std::vector<int>> sites) {
  auto row = std::find_if(rows.begin(), rows.end(),
                          [&](const Suggestion& s) { return s.count == count && s.formula == formula; });
  if (row == rows.end()) {
    rows.push_back({std::move(formula), count, {}, {}, rule.likelihood});
    row = rows.end() - 1;
  }
  row->likelihood = std::min(row->likelihood, rule.likelihood);
  const int n = static_cast<int>(sites.size());
  row->reasons.push_back({&rule, n, std::move(sites)});
}

}  // namespace

TransformationSuggester::TransformationSuggester(const std::vector<TransformationRule>& rules) : m_rules(rules) {
  m_patterns.reserve(rules.size());
  for (const auto& rule : rules) {
    m_patterns.emplace_back(std::string(rule.siteSmarts));
    m_gain.push_back(countsOf(rule.gain));
    m_lose.push_back(countsOf(rule.lose));
  }
}

std::vector<Suggestion> TransformationSuggester::Suggest(const Molecule& molecule, PhaseChoice phases) const {
  std::vector<Suggestion> rows;
  for (std::size_t i = 0; i < m_rules.size(); ++i) {
    const TransformationRule& rule = m_rules[i];
    if ((rule.phase == Phase::I && !phases.phaseI) || (rule.phase == Phase::II && !phases.phaseII)) continue;
    const SitePattern& pattern = m_patterns[i];
    if (rule.kind == ChangeKind::Fixed) {
      if (auto sites = pattern.Sites(molecule); !sites.empty() && static_cast<int>(sites.size()) >= rule.sitesTaken)
        addReason(rows, std::string(rule.formula), rule.count, rule, std::move(sites));
      continue;
    }
    // Cut-off: the product is the side the rule keeps, where that side bears the drug's core;
    // one row per distinct product.
    std::vector<std::pair<std::pair<std::string, int16_t>, std::vector<std::vector<int>>>> products;
    auto sites = pattern.Sites(molecule);
    const auto cut = pattern.CutOffParts(molecule);
    for (std::size_t s = 0; s < cut.size() && s < sites.size(); ++s) {
      if (!cut[s]) continue;
      const auto& [atCut, across] = *cut[s];
      const bool coreAtCut = heavyAtoms(atCut) > heavyAtoms(across);
      if (coreAtCut != (rule.keeps == CutSide::AtCut)) continue;
      // The product is the kept side with its gain and less its loss; the change is that less
      // the whole, i.e. the gain less the loss less the other side (a salt's other ion untouched).
      ElementCounts product = rule.keeps == CutSide::AtCut ? atCut : across;
      add(product, m_gain[i], 1);
      add(product, m_lose[i], -1);
      if (std::any_of(product.begin(), product.end(), [](const auto& e) { return e.second < 0; })) continue;
      ElementCounts change = m_gain[i];
      add(change, m_lose[i], -1);
      add(change, rule.keeps == CutSide::AtCut ? across : atCut, -1);
      auto row = rowOf(change);
      if (!row) continue;
      auto seen = std::find_if(products.begin(), products.end(), [&](const auto& p) { return p.first == *row; });
      if (seen == products.end()) products.emplace_back(std::move(*row), std::vector<std::vector<int>>{std::move(sites[s])});
      else seen->second.push_back(std::move(sites[s]));
    }
    for (auto& [row, found] : products) addReason(rows, std::move(row.first), row.second, rule, std::move(found));
  }
  for (auto& row : rows) {
    for (const auto& reason : row.reasons) {
      if (!row.name.empty()) row.name += " / ";
      row.name += SiteName(reason.rule->name, reason.sites);
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Suggestion& a, const Suggestion& b) { return a.likelihood < b.likelihood; });
  return rows;
}

}  // namespace structure
