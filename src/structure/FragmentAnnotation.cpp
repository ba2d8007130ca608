#include "structure/FragmentAnnotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "chemistry/Elements.h"

namespace structure {
namespace {

using chemistry::MassKind;

// What cutting a bond costs, in units of a plain single bond to a heteroatom: a C-C bond holds
// more, a ring bond opens only with a second, a double bond rarely breaks in collision-induced
// dissociation. Aromatic and triple bonds are not cut, but for those that open (a chromone's
// retro-Diels-Alder, a coumarin's or pyridone's CO loss, a tetrazole's N2), cut as single bonds.
double bondCost(const MoleculeGraph& graph, const GraphBond& bond) {
  if ((bond.order == 4 && !bond.opens) || bond.order == 3) return -1;
  double cost = bond.order == 2 ? 2.5 : 1.0;
  if (graph.atoms[bond.a].element == 6 && graph.atoms[bond.b].element == 6) cost += 0.5;
  if (bond.inRing) cost += 0.25;
  return cost;
}

// A hydrogen moved beyond the even-electron ions' usual 0 to 2 (the charge's proton and one from
// the neutral lost) costs half a bond each.
double hydrogenCost(int shift, int charge) {
  const int u = charge > 0 ? shift : -shift;
  if (u >= 0 && u <= 2) return 0;
  return 0.5 * (u < 0 ? -u : u - 2);
}

// What losing a terminal methyl beside another cut adds.
constexpr double kMethylLossCost = 1.0;

class Components {
 public:
  explicit Components(std::size_t n) : m_parent(n) {}
  void reset() { std::iota(m_parent.begin(), m_parent.end(), 0); }
  int find(int x) {
    while (m_parent[x] != x) x = m_parent[x] = m_parent[m_parent[x]];
    return x;
  }
  void join(int a, int b) { m_parent[find(a)] = find(b); }

 private:
  std::vector<int> m_parent;
};

}  // namespace

FragmentAnnotator::FragmentAnnotator(const MoleculeGraph& graph, int charge)
    : m_charge(charge == 0 ? 1 : charge), m_words((graph.atoms.size() + 63) / 64) {
  const std::size_t n = graph.atoms.size();
  for (const GraphAtom& a : graph.atoms) m_elements.push_back(a.element);
  std::vector<double> atomMass(n, 0);
  std::vector<int> heavy;
  const double hydrogen = chemistry::elementMass(1, MassKind::Monoisotopic);
  for (std::size_t i = 0; i < n; ++i) {
    const GraphAtom& a = graph.atoms[i];
    if (a.element == 1) continue;
    atomMass[i] = chemistry::elementMass(a.element, MassKind::Monoisotopic) + a.hydrogens * hydrogen;
    heavy.push_back(static_cast<int>(i));
  }
  std::vector<int> cuttable;
  std::vector<double> cost(graph.bonds.size(), -1);
  for (std::size_t b = 0; b < graph.bonds.size(); ++b) {
    cost[b] = bondCost(graph, graph.bonds[b]);
    if (cost[b] > 0) cuttable.push_back(static_cast<int>(b));
  }

  Components components(n);
  std::vector<char> cut(graph.bonds.size(), 0);
  std::vector<uint64_t> bits(m_words);
  std::unordered_map<uint64_t, std::vector<std::size_t>> seen;  // hash of the atom set -> parts
  auto record = [&](const int* chosen, int count) {
    components.reset();
    for (std::size_t b = 0; b < graph.bonds.size(); ++b)
      if (!cut[b]) components.join(graph.bonds[b].a, graph.bonds[b].b);
    int roots[2 * kMaxCuts];
    int rootCount = 0;
    for (int c = 0; c < count; ++c)
      for (const int end : {graph.bonds[chosen[c]].a, graph.bonds[chosen[c]].b}) {
        const int r = components.find(end);
        if (std::find(roots, roots + rootCount, r) == roots + rootCount) roots[rootCount++] = r;
      }
    if (rootCount < 2) return;  // nothing came apart
    for (int k = 0; k < rootCount; ++k) {
      std::fill(bits.begin(), bits.end(), 0);
      double mass = 0;
      int hydrogens = 0;
      for (const int i : heavy)
        if (components.find(i) == roots[k]) {
          bits[static_cast<std::size_t>(i) / 64] |= uint64_t{1} << (i % 64);
          mass += atomMass[static_cast<std::size_t>(i)];
          hydrogens += graph.atoms[static_cast<std::size_t>(i)].hydrogens;
        }
      // Its own cut bonds only: one cut inside a ring it still holds whole opened nothing.
      double partCost = 0;
      int partCuts = 0;
      for (int c = 0; c < count; ++c) {
        const GraphBond& bond = graph.bonds[chosen[c]];
        const bool aInside = components.find(bond.a) == roots[k];
        if (aInside != (components.find(bond.b) == roots[k])) {
          partCost += cost[chosen[c]];
          // A lone methyl lost leaves a radical (or takes a hydrogen as methane): seldom so in
          // the even-electron ions of a protonated molecule.
          const int outside = aInside ? bond.b : bond.a;
          if (graph.atomBonds[static_cast<std::size_t>(outside)].size() == 1 &&
              graph.atoms[static_cast<std::size_t>(outside)].element == 6 && count > 1)
            partCost += kMethylLossCost;
          ++partCuts;
        }
      }
      uint64_t hash = 1469598103934665603ull;
      for (const uint64_t w : bits) hash = (hash ^ w) * 1099511628211ull;
      auto& same = seen[hash];
      auto found = std::find_if(same.begin(), same.end(), [&](std::size_t p) {
        return std::equal(bits.begin(), bits.end(), m_bits.begin() + static_cast<std::ptrdiff_t>(m_parts[p].bits));
      });
      if (found != same.end()) {
        Part& part = m_parts[*found];
        if (partCost < part.cost) {
          part.cost = partCost;
          part.cuts = partCuts;
        }
        continue;
      }
      same.push_back(m_parts.size());
      m_parts.push_back({m_bits.size(), partCuts, partCost, mass, hydrogens});
      m_bits.insert(m_bits.end(), bits.begin(), bits.end());
    }
  };
  const int m = static_cast<int>(cuttable.size());
  int chosen[kMaxCuts];
  for (int i = 0; i < m; ++i) {
    chosen[0] = cuttable[i];
    cut[chosen[0]] = 1;
    record(chosen, 1);
    for (int j = i + 1; j < m; ++j) {
      chosen[1] = cuttable[j];
      cut[chosen[1]] = 1;
      record(chosen, 2);
      for (int k = j + 1; k < m; ++k) {
        chosen[2] = cuttable[k];
        cut[chosen[2]] = 1;
        record(chosen, 3);
        cut[chosen[2]] = 0;
      }
      cut[chosen[1]] = 0;
    }
    cut[chosen[0]] = 0;
  }
  std::sort(m_parts.begin(), m_parts.end(), [](const Part& a, const Part& b) { return a.mass < b.mass; });
}

std::vector<int> FragmentAnnotator::atomsOf(const Part& part) const {
  std::vector<int> atoms;
  for (std::size_t w = 0; w < m_words; ++w)
    for (uint64_t word = m_bits[part.bits + w]; word != 0; word &= word - 1)
      atoms.push_back(static_cast<int>(w * 64) + __builtin_ctzll(word));
  return atoms;
}

std::vector<FragmentExplanation> FragmentAnnotator::Explain(double mz, double tolerance) const {
  auto found = explainMonoisotopic(mz, tolerance);
  if (!found.empty()) return found;
  // Heavier isotope against the most abundant one (IUPAC 2016 atomic masses).
  struct Isotope {
    int element;
    double shift;
  };
  static constexpr Isotope kIsotopes[] = {{6, 1.0033548}, {16, 1.9957959}, {17, 1.9970499}, {35, 1.9979535}};
  const double z = std::abs(m_charge);
  for (const Isotope& isotope : kIsotopes) {
    for (FragmentExplanation& e : explainMonoisotopic(mz - isotope.shift / z, tolerance)) {
      if (std::none_of(e.atoms.begin(), e.atoms.end(),
                       [&](int a) { return m_elements[static_cast<std::size_t>(a)] == isotope.element; }))
        continue;
      e.mz += isotope.shift / z;
      found.push_back(std::move(e));
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.cost < b.cost; });
  return found;
}

std::vector<FragmentExplanation> FragmentAnnotator::explainMonoisotopic(double mz, double tolerance) const {
  const double hydrogen = chemistry::elementMass(1, MassKind::Monoisotopic);
  const double z = std::abs(m_charge);
  std::vector<FragmentExplanation> found;
  for (int shift = kLeastHydrogenShift; shift <= kMostHydrogenShift; ++shift) {
    // The part's own mass that gives this ion: the charge's electrons and the moved hydrogens off.
    const double target = mz * z + m_charge * chemistry::kElectronMass - shift * hydrogen;
    const double width = tolerance * z;
    auto from = std::lower_bound(m_parts.begin(), m_parts.end(), target - width,
                                 [](const Part& p, double v) { return p.mass < v; });
    for (auto p = from; p != m_parts.end() && p->mass <= target + width; ++p) {
      if (p->hydrogens + shift < 0) continue;
      const double ion = (p->mass + shift * hydrogen - m_charge * chemistry::kElectronMass) / z;
      found.push_back({atomsOf(*p), p->cuts, shift, p->cost + hydrogenCost(shift, m_charge), ion});
    }
  }
  if (found.empty()) return found;
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.cost < b.cost; });
  const double best = found.front().cost;
  found.erase(std::find_if(found.begin(), found.end(), [&](const auto& e) { return e.cost > best + kCostMargin; }),
              found.end());
  return found;
}

double FragmentAnnotator::ToleranceOf(double mz) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, mz);
  if (ec != std::errc()) return kLeastTolerance;
  const std::string_view written(text, static_cast<std::size_t>(end - text));
  if (written.find_first_of("eE") != std::string_view::npos) return kLeastTolerance;
  const auto point = written.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(written.size() - point - 1);
  return std::max(kLeastTolerance, 0.5 * std::pow(10.0, -decimals));
}

}  // namespace structure
