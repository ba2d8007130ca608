#include "structure/SiteReactivity.h"

#include <algorithm>
#include <string_view>

#include "chemistry/Elements.h"
#include "chemistry/MoleculeFormula.h"

namespace structure {
namespace {

constexpr int kCarbon = 6, kNitrogen = 7, kOxygen = 8, kSulfur = 16;

// Heteroatom oxygenations against a plain aromatic or aliphatic C-H (about 1).
constexpr double kSoftHeteroatomOxidation = 6.0;
constexpr double kPyridineNOxidation = 0.6;

bool isHalogen(int z) { return z == 9 || z == 17 || z == 35 || z == 53; }

// The other end of each bond of atom `i`, with the bond's order.
template <class F>
void forNeighbours(const MoleculeGraph& g, int i, F&& f) {
  for (const int b : g.atomBonds[static_cast<std::size_t>(i)]) {
    const GraphBond& bond = g.bonds[static_cast<std::size_t>(b)];
    f(bond.a == i ? bond.b : bond.a, bond.order);
  }
}

int heavyDegree(const MoleculeGraph& g, int i) { return static_cast<int>(g.atomBonds[static_cast<std::size_t>(i)].size()); }

// A carbon or sulfur holding a double-bonded O (carbonyl, sulfonyl), a nitro N, a nitrile C.
bool withdraws(const MoleculeGraph& g, int x) {
  const GraphAtom& a = g.atoms[static_cast<std::size_t>(x)];
  bool result = a.charge > 0;
  int fluorines = 0;
  forNeighbours(g, x, [&](int y, int order) {
    const int z = g.atoms[static_cast<std::size_t>(y)].element;
    if (order == 2 && (z == kOxygen || z == kNitrogen || z == kSulfur)) result = true;
    if (order == 3) result = true;
    if (z == 9) ++fluorines;
  });
  return result || fluorines >= 2;
}

// Nitrogen whose lone pair a carbonyl or sulfonyl takes: an amide, a sulfonamide, and their
// vinylogues, an enamine whose C=C ends at an acceptor (an enaminone, a nitroenamine).
bool isAmideNitrogen(const MoleculeGraph& g, int n) {
  bool amide = false;
  forNeighbours(g, n, [&](int y, int) {
    if (g.atoms[static_cast<std::size_t>(y)].element != kNitrogen && withdraws(g, y)) amide = true;
    forNeighbours(g, y, [&](int far, int order) {
      if (order != 2 || g.atoms[static_cast<std::size_t>(far)].element != kCarbon) return;
      forNeighbours(g, far, [&](int acceptor, int) { amide = amide || (acceptor != y && withdraws(g, acceptor)); });
    });
  });
  return amide;
}

// How a substituent `x` on a ring atom steers an electrophilic attack (P450's oxene) at an
// ortho or para position: lone-pair donors activate, alkyls a little, acceptors deactivate.
double directing(const MoleculeGraph& g, int x, bool orthoOrPara) {
  const GraphAtom& a = g.atoms[static_cast<std::size_t>(x)];
  if (a.element == kOxygen || (a.element == kNitrogen && !a.aromatic && a.charge == 0)) {
    const bool tied = a.element == kNitrogen ? isAmideNitrogen(g, x) : [&] {
      bool ester = false;
      forNeighbours(g, x, [&](int y, int) { ester = ester || (g.atoms[static_cast<std::size_t>(y)].element == kCarbon &&
                                                                !g.atoms[static_cast<std::size_t>(y)].aromatic && withdraws(g, y)); });
      return ester;
    }();
    if (!orthoOrPara) return 1.0;
    return tied ? 1.5 : 3.0;
  }
  if (isHalogen(a.element)) return orthoOrPara ? 1.1 : 0.9;
  if (withdraws(g, x)) return orthoOrPara ? 0.4 : 0.7;
  if (a.element == kCarbon && !a.aromatic) return orthoOrPara ? 1.3 : 1.0;
  return 1.0;
}

double aromaticReactivity(const MoleculeGraph& g, int c) {
  // Ring positions by their distance along aromatic bonds: 1 ortho, 2 meta, 3 para.
  const std::size_t n = g.atoms.size();
  std::vector<int> distance(n, -1);
  std::vector<int> queue{c};
  distance[static_cast<std::size_t>(c)] = 0;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const int at = queue[q];
    if (distance[static_cast<std::size_t>(at)] == 3) continue;
    forNeighbours(g, at, [&](int y, int order) {
      if (order == 4 && distance[static_cast<std::size_t>(y)] < 0) {
        distance[static_cast<std::size_t>(y)] = distance[static_cast<std::size_t>(at)] + 1;
        queue.push_back(y);
      }
    });
  }
  double factor = 1.0;
  int crowded = 0;
  for (const int r : queue) {
    const int d = distance[static_cast<std::size_t>(r)];
    if (d == 0) continue;
    const GraphAtom& ring = g.atoms[static_cast<std::size_t>(r)];
    if (ring.element == kNitrogen && ring.hydrogens == 0 && heavyDegree(g, r) == 2) factor *= 0.4;  // pyridine-like
    else if (ring.element != kCarbon) factor *= 1.5;  // pyrrole-, furan-, thiophene-like: electron-rich
    bool substituted = false;
    forNeighbours(g, r, [&](int x, int order) {
      if (order == 4) return;
      substituted = true;
      if (d <= 3) factor *= directing(g, x, d != 2);
    });
    if (d == 1 && (substituted || heavyDegree(g, r) > 2)) ++crowded;
  }
  if (crowded == 2) factor *= 0.5;  // between two substituents or a ring fusion
  return factor;
}

double aliphaticReactivity(const MoleculeGraph& g, int c) {
  double factor = 0.6;
  const GraphAtom& a = g.atoms[static_cast<std::size_t>(c)];
  if (a.hydrogens == 3) factor *= 0.4;       // a methyl: a primary radical
  if (heavyDegree(g, c) == 3) factor *= 1.5;  // tertiary
  forNeighbours(g, c, [&](int y, int) {
    const GraphAtom& b = g.atoms[static_cast<std::size_t>(y)];
    if (b.aromatic) factor *= 4.0;  // benzylic
    else if (withdraws(g, y)) factor *= 0.5;  // next to a carbonyl
    else {
      bool allylic = false;
      forNeighbours(g, y, [&](int, int order) { allylic = allylic || order == 2; });
      if (allylic) factor *= 2.0;
    }
  });
  return factor;
}

// The carbon next to a heteroatom that loses it: dealkylation starts by taking its hydrogen, the
// easier the more the heteroatom's lone pair is free (an amine before an amide).
double dealkylationReactivity(const MoleculeGraph& g, const std::vector<int>& site) {
  if (site.size() < 2) return 1.0;
  const int x = site[1];
  const GraphAtom& a = g.atoms[static_cast<std::size_t>(x)];
  if (a.element == kNitrogen) {
    if (a.aromatic) return 0.7;
    if (isAmideNitrogen(g, x)) return 0.5;
    bool aryl = false;
    forNeighbours(g, x, [&](int y, int) { aryl = aryl || g.atoms[static_cast<std::size_t>(y)].aromatic; });
    return aryl ? 1.5 : 2.0;
  }
  if (a.element == kOxygen) {
    bool aryl = false;
    forNeighbours(g, x, [&](int y, int) { aryl = aryl || g.atoms[static_cast<std::size_t>(y)].aromatic; });
    return aryl ? 1.5 : 0.8;
  }
  return 1.0;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Rules that share a row (an alcohol's oxidation to the acid beside a methylene's to the ketone,
// both +O-H2) are weighed by how often the rule table says each is met: a minor route is known
// but rarely a main metabolite, a common one met often but at fewer drugs or as a further step.
double likelihoodWeight(Likelihood likelihood) {
  switch (likelihood) {
    case Likelihood::Major: return 1.0;
    case Likelihood::Common: return 0.5;
    case Likelihood::Minor: return 0.1;
  }
  return 1.0;
}

double byNeighbourhood(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site) {
  if (site.empty()) return 1.0;
  const int atom = site.front();
  const std::string_view cls = rule.reactionClass;
  if (cls == "hydroxylation") {
    return graph.atoms[static_cast<std::size_t>(atom)].aromatic ? aromaticReactivity(graph, atom)
                                                                : aliphaticReactivity(graph, atom);
  }
  // A thioether's sulfur and a tertiary alkylamine's nitrogen are the soft nucleophiles that the
  // flavin monooxygenases and P450s oxygenate before any carbon; a pyridine's nitrogen far less.
  if (cls == "S-oxidation") return kSoftHeteroatomOxidation;
  if (cls == "N-oxidation")
    return graph.atoms[static_cast<std::size_t>(atom)].aromatic ? kPyridineNOxidation : kSoftHeteroatomOxidation;
  if (cls == "epoxidation") return 0.5;
  if (contains(cls, "dealkylation")) return dealkylationReactivity(graph, site);
  return 1.0;
}

}  // namespace

double SiteReactivity(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site) {
  return likelihoodWeight(rule.likelihood) * byNeighbourhood(graph, rule, site);
}

std::vector<int> ChangedAtoms(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site,
                              const chemistry::MoleculeFormula& change) {
  if (site.empty()) return {};
  bool gains = false, loses = false;
  for (int z = 1; z <= chemistry::kElementCount; ++z) {
    gains = gains || change.count(z) > 0;
    loses = loses || change.count(z) < 0;
  }
  if (!loses) return {site.front()};
  // An oxidation to a carbonyl or an acid (+O-H2, +O2-H2) changes its carbon: the part that holds
  // it holds the new oxygens too, or has lost them as water as the parent's alcohol did.
  if (gains && rule.kind == ChangeKind::Fixed)
    for (const int atom : site)
      if (graph.atoms[static_cast<std::size_t>(atom)].element == kCarbon) return {atom};
  // The atoms reached from `from` without crossing its bond to `across`.
  auto side = [&](int from, int across) {
    std::vector<char> seen(graph.atoms.size(), 0);
    std::vector<int> part{from};
    seen[static_cast<std::size_t>(from)] = seen[static_cast<std::size_t>(across)] = 1;
    for (std::size_t q = 0; q < part.size(); ++q)
      forNeighbours(graph, part[q], [&](int y, int) {
        if (!seen[static_cast<std::size_t>(y)]) {
          seen[static_cast<std::size_t>(y)] = 1;
          part.push_back(y);
        }
      });
    std::sort(part.begin(), part.end());
    return part;
  };
  // A group that leaves whole, a hydrogen taking its place (a dealkylation, an ester's alkyl or
  // acyl, an amide's amine): the part across a single chain bond of the site whose atoms, less
  // that hydrogen, are the loss. The reacting atom's bonds first, so that of a dimethylamine's two
  // methyls it is the site's own that leaves.
  if (!gains) {
    for (const int from : site)
      for (const int b : graph.atomBonds[static_cast<std::size_t>(from)]) {
        const GraphBond& bond = graph.bonds[static_cast<std::size_t>(b)];
        if (bond.inRing || bond.order != 1) continue;
        const int other = bond.a == from ? bond.b : bond.a;
        for (const auto& [start, stop] : {std::pair{other, from}, std::pair{from, other}}) {
          const auto part = side(start, stop);
          std::vector<long long> counts(chemistry::kElementCount + 1, 0);
          for (const int i : part) {
            ++counts[static_cast<std::size_t>(graph.atoms[static_cast<std::size_t>(i)].element)];
            counts[1] += graph.atoms[static_cast<std::size_t>(i)].hydrogens;
          }
          --counts[1];
          bool same = true;
          for (int z = 1; same && z <= chemistry::kElementCount; ++z)
            same = counts[static_cast<std::size_t>(z)] == -change.count(z);
          if (same) return part;
        }
      }
  }
  std::vector<int> atoms = site;
  // A cut-off that gains as it loses (an oxidative deamination: the amine leaves, the carbon
  // becomes a carbonyl): the site and the smaller side of its first chain bond.
  if (rule.kind == ChangeKind::CutOff)
    for (std::size_t k = 1; k < site.size(); ++k) {
      const GraphBond* between = nullptr;
      for (const int b : graph.atomBonds[static_cast<std::size_t>(site[0])]) {
        const GraphBond& bond = graph.bonds[static_cast<std::size_t>(b)];
        if ((bond.a == site[k] || bond.b == site[k]) && bond.order == 1 && !bond.inRing) between = &bond;
      }
      if (!between) continue;
      const auto near = side(site[0], site[k]), far = side(site[k], site[0]);
      const auto& smaller = near.size() < far.size() ? near : far;
      atoms.insert(atoms.end(), smaller.begin(), smaller.end());
      break;
    }
  std::sort(atoms.begin(), atoms.end());
  atoms.erase(std::unique(atoms.begin(), atoms.end()), atoms.end());
  return atoms;
}

bool GivenBackInCollision(const MoleculeGraph& graph, const TransformationRule& rule, const std::vector<int>& site) {
  if (site.empty()) return false;
  const std::string_view cls = rule.reactionClass;
  auto nextToRing = [&](int atom) {
    bool ring = false;
    forNeighbours(graph, atom, [&](int y, int) { ring = ring || graph.atoms[static_cast<std::size_t>(y)].aromatic; });
    return ring;
  };
  // An acetanilide or an aryl acetate loses CH2=C=O through a four-centre shift of the amide's or
  // ester's hydrogen to the ring's N or O (paracetamol's 152 -> 110): the parent's ion again.
  if (cls == "acetylation") return !graph.atoms[static_cast<std::size_t>(site.front())].aromatic && nextToRing(site.front());
  // A saturated bond beside a ring gives up H2 to become conjugated with it again.
  if (cls == "C=C reduction")
    return std::any_of(site.begin(), site.end(), [&](int atom) { return nextToRing(atom); });
  return false;
}

}  // namespace structure
