#include "structure/TableRows.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace structure {
namespace {

constexpr int kLastElement = 118;

std::optional<chemistry::MoleculeFormula> changeOf(int count, std::string_view formula) {
  const auto parsed = chemistry::MoleculeFormula::parseTransformation(formula);
  if (!parsed) return std::nullopt;
  return chemistry::MoleculeFormula().plus(*parsed, count);
}

// Two reactions cannot share a site: one takes the atom that reacts in the other's site.
bool conflict(const std::vector<int>& a, const std::vector<int>& b) {
  return std::find(b.begin(), b.end(), a.front()) != b.end() || std::find(a.begin(), a.end(), b.front()) != a.end();
}

class Search {
 public:
  Search(const std::vector<RowMatcher::Step>& steps, std::vector<long long> target, bool acids)
      : m_steps(steps), m_target(std::move(target)), m_times(steps.size(), 0), m_sites(steps.size()) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      for (std::size_t s = 0; s < steps[i].sites.size(); ++s)
        if (acids || !steps[i].atAcid[s]) m_sites[i].push_back(steps[i].sites[s]);
      if (!m_sites[i].empty()) m_usable.push_back(i);
    }
    // The least and most of each element the steps from one on can change, per step.
    const std::size_t n = m_usable.size(), e = m_target.size();
    m_low.assign((n + 1) * e, 0);
    m_high.assign((n + 1) * e, 0);
    for (std::size_t u = n; u-- > 0;)
      for (std::size_t k = 0; k < e; ++k) {
        const long long c = steps[m_usable[u]].change[k];
        m_low[u * e + k] = std::min(c, u + 1 < n ? m_low[(u + 1) * e + k] : c);
        m_high[u * e + k] = std::max(c, u + 1 < n ? m_high[(u + 1) * e + k] : c);
      }
  }

  /// Steps times taken, fewest steps first; empty when none within kMaxSteps.
  std::vector<int> run() {
    for (int total = 1; total <= kMaxSteps; ++total)
      if (choose(0, total, m_target)) return m_times;
    return {};
  }

 private:
  bool choose(std::size_t u, int left, const std::vector<long long>& need) {
    if (left == 0) {
      if (std::any_of(need.begin(), need.end(), [](long long v) { return v != 0; })) return false;
      m_taken.clear();
      return place(0, 0, 0);
    }
    if (u == m_usable.size()) return false;
    const std::size_t e = need.size();
    for (std::size_t k = 0; k < e; ++k)
      if (need[k] < left * m_low[u * e + k] || need[k] > left * m_high[u * e + k]) return false;
    const RowMatcher::Step& step = m_steps[m_usable[u]];
    const int most = std::min<int>(left, static_cast<int>(m_sites[m_usable[u]].size()));
    // The earlier rows (the table's order: the commonest reactions first) as often as they go.
    std::vector<long long> rest = need;
    for (std::size_t k = 0; k < e; ++k) rest[k] -= most * step.change[k];
    for (int times = most; times >= 0; --times) {
      m_times[m_usable[u]] = times;
      if (choose(u + 1, left - times, rest)) return true;
      for (std::size_t k = 0; k < e; ++k) rest[k] += step.change[k];
    }
    m_times[m_usable[u]] = 0;
    return false;
  }

  // Sites for the chosen steps, each apart from the others taken: step i's sites in order.
  bool place(std::size_t i, int placed, std::size_t from) {
    if (i == m_steps.size()) return true;
    if (placed == m_times[i]) return place(i + 1, 0, 0);
    const auto& sites = m_sites[i];
    for (std::size_t s = from; s < sites.size(); ++s) {
      if (std::any_of(m_taken.begin(), m_taken.end(), [&](const std::vector<int>* t) { return conflict(*t, *sites[s]); }))
        continue;
      m_taken.push_back(sites[s]);
      if (place(i, placed + 1, s + 1)) return true;
      m_taken.pop_back();
    }
    return false;
  }

  const std::vector<RowMatcher::Step>& m_steps;
  std::vector<long long> m_target;
  std::vector<int> m_times;
  std::vector<std::vector<const std::vector<int>*>> m_sites;  // per step, the sites this search may take
  std::vector<std::size_t> m_usable;
  std::vector<long long> m_low, m_high;
  std::vector<const std::vector<int>*> m_taken;
};

std::string nameOf(const std::vector<RowMatcher::Step>& steps, const std::vector<int>& times) {
  const auto groups = std::count_if(times.begin(), times.end(), [](int t) { return t > 0; });
  std::string name;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (times[i] == 0) continue;
    const std::string& row = steps[i].row->name;
    const bool several = row.find(" / ") != std::string::npos;
    if (!name.empty()) name += " + ";
    if (times[i] > 1) name += std::to_string(times[i]) + " x ";
    name += several && (groups > 1 || times[i] > 1) ? "(" + row + ")" : row;
  }
  return name;
}

}  // namespace

RowMatcher::RowMatcher(const std::vector<Suggestion>& rows) {
  std::vector<chemistry::MoleculeFormula> changes;
  for (const Suggestion& row : rows) {
    auto change = changeOf(row.count, row.formula);
    if (!change || change->empty()) continue;
    changes.push_back(*change);
  }
  for (int z = 1; z <= kLastElement; ++z)
    if (std::any_of(changes.begin(), changes.end(), [z](const auto& c) { return c.count(z) != 0; }))
      m_elements.push_back(z);
  std::size_t c = 0;
  for (const Suggestion& row : rows) {
    auto change = changeOf(row.count, row.formula);
    if (!change || change->empty()) continue;
    Step step{{}, &row, {}, {}};
    for (const int z : m_elements) step.change.push_back(changes[c].count(z));
    ++c;
    for (const auto& reason : row.reasons) {
      // A reaction at two sites at once is two of the single reaction, which the search makes itself.
      if (reason.rule->sitesTaken > 1) continue;
      for (const auto& site : reason.atoms)
        if (!site.empty()) {
          step.sites.push_back(&site);
          step.atAcid.push_back(reason.rule->atCarboxylicAcid);
        }
    }
    m_steps.push_back(std::move(step));
  }
}

RowMatch RowMatcher::Match(int count, std::string_view formula) const {
  const auto change = changeOf(count, formula);
  if (!change || change->empty()) return {};
  std::vector<long long> target;
  for (const int z : m_elements) target.push_back(change->count(z));
  // An element no reaction changes cannot be made.
  for (int z = 1; z <= kLastElement; ++z)
    if (change->count(z) != 0 && std::find(m_elements.begin(), m_elements.end(), z) == m_elements.end()) return {};
  // A way without a conjugate at a carboxylic acid first: with one, the metabolite is not taken
  // to keep the parent's neutral loss shifted.
  // The likeliest reactions first: three hydroxylations before a methyl oxidised to the acid and
  // a hydration, though those are two reactions, not three.
  for (const Likelihood most : {Likelihood::Major, Likelihood::Common, Likelihood::Minor}) {
    std::vector<Step> steps;
    for (const Step& step : m_steps)
      if (step.row->likelihood <= most) steps.push_back(step);
    for (const bool acids : {false, true}) {
      const auto times = Search(steps, target, acids).run();
      if (!times.empty()) return {true, acids, nameOf(steps, times)};
    }
  }
  return {};
}

}  // namespace structure
