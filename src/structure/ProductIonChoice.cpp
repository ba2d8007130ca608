#include "structure/ProductIonChoice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "chemistry/Elements.h"
#include "chemistry/MoleculeFormula.h"
#include "structure/FragmentAnnotation.h"
#include "structure/SiteReactivity.h"

namespace structure {
namespace {

/// The most reactions a row's change is split into.
constexpr int kMostSteps = 3;
/// How fast an explanation's weight falls with its cost above the cheapest (per bond).
constexpr double kCostDecay = 2.0;

// Conjugates that leave first in the collision cell, so the aglycone's fragments show unchanged.
bool leavesFirst(const TransformationRule& rule) {
  const std::string_view cls = rule.reactionClass;
  return rule.atCarboxylicAcid || cls == "glucuronidation" || cls == "sulfation" || cls == "glucosidation";
}

// Water added across a bond (a hydrated alkene or epoxide, an opened lactone) makes an aliphatic
// alcohol or a hydroxy acid, whose protonated molecule loses that water again at the lowest
// collision energies: the [M+H-H2O]+ ion is the parent's formula and breaks into its fragments.
// An amide's water is not lost so: the amino acid of an opened lactam does not close again.
bool waterLeavesFirst(const TransformationRule& rule) {
  return rule.kind == ChangeKind::Fixed && rule.count == 1 && rule.formula == "H2O" &&
         rule.reactionClass != "amide hydrolysis";
}

// "the N-methyl" for N-demethylation, "the thioether sulfur" for S-oxidation, else the rule's name.
std::string siteNoun(const TransformationRule& rule) {
  const std::string_view name = rule.name;
  for (const auto& [ending, group] : {std::pair{"-demethylation", "-methyl"}, std::pair{"-deethylation", "-ethyl"},
                                      std::pair{"-dealkylation", "-alkyl group"}})
    if (const auto at = name.find(ending); at != std::string_view::npos && at + std::string_view(ending).size() == name.size())
      return "the " + std::string(name.substr(0, at)) + group;
  if (rule.reactionClass == "S-oxidation") return "the thioether sulfur";
  if (name == "N-oxidation (tertiary amine)") return "the tertiary amine";
  return "the sites of " + std::string(name);
}

std::optional<chemistry::MoleculeFormula> changeOf(int count, std::string_view formula) {
  const auto parsed = chemistry::MoleculeFormula::parseTransformation(formula);
  if (!parsed) return std::nullopt;
  return chemistry::MoleculeFormula().plus(*parsed, count);
}

std::string percent(double share) { return std::to_string(static_cast<int>(std::lround(100 * share))) + " %"; }

struct Site {
  std::vector<int> changed;  // atoms the reaction changes
  double weight;             // its reactivity
  bool givenBack;            // a fragment holding it shows the change undone too
  std::vector<int> removed;  // heavy atoms that leave the molecule, ascending
};

struct Step {
  const Suggestion* row;
  std::vector<Site> sites;
  double total = 0;     // the sites' weights
  bool conjugate;       // every rule a conjugate that leaves first
  bool water;           // every rule adds a water that leaves first
  std::string noun;     // the sites, for the reasons
  std::string removes;  // the rules whose sites lose heavy atoms, for the reasons
};

// Atom counts by atomic number, hydrogens at 1.
using Counts = std::vector<long long>;

std::string formulaText(const Counts& counts, int charge) {
  std::vector<std::pair<std::string_view, int64_t>> terms;
  for (std::size_t z = 1; z < counts.size(); ++z)
    if (counts[z] != 0) terms.emplace_back(chemistry::elementSymbol(static_cast<int>(z)), counts[z]);
  const int size = std::abs(charge);
  return chemistry::hillFormula(std::move(terms)) + (size > 1 ? std::to_string(size) : "") + (charge < 0 ? "-" : "+");
}

// Why a product cannot exist, empty when it can; the text follows the product's m/z in a note.
struct Possible {
  std::string unchanged;
  std::string shifted;
};

// A choice before what cannot exist is taken out: the reason is `description` + `verdict`.
struct Verdict {
  bool unchanged;
  bool shifted;
  std::string description;
  std::string verdict;
};

class Chooser final : public ProductIonChooser {
 public:
  Chooser(const Molecule& molecule, std::vector<Suggestion> rows, int charge)
      : m_graph(molecule.Graph()), m_annotator(m_graph, charge), m_rows(std::move(rows)), m_charge(charge == 0 ? 1 : charge) {
    // The precursor taken as the molecule with |charge| protons added or removed.
    const double proton = chemistry::elementMass(1, chemistry::MassKind::Monoisotopic) - chemistry::kElectronMass;
    double mass = 0;
    for (const GraphAtom& a : m_graph.atoms)
      if (a.element != 1)  // an explicit hydrogen is counted on its neighbour
        mass += chemistry::elementMass(a.element, chemistry::MassKind::Monoisotopic) +
                a.hydrogens * chemistry::elementMass(1, chemistry::MassKind::Monoisotopic);
    m_precursor = (mass + m_charge * proton) / std::abs(m_charge);
    m_counts.assign(chemistry::kElementCount + 1, 0);
    for (const GraphAtom& a : m_graph.atoms)
      if (a.element != 1) {
        ++m_counts[static_cast<std::size_t>(a.element)];
        m_counts[1] += a.hydrogens;
      }
    for (const Suggestion& row : m_rows) {
      auto change = changeOf(row.count, row.formula);
      if (!change || change->empty()) continue;
      Step step{&row, {}, 0, !row.reasons.empty(), !row.reasons.empty(), {}, {}};
      std::vector<std::string> nouns;
      for (const SiteCount& reason : row.reasons) {
        step.conjugate = step.conjugate && leavesFirst(*reason.rule);
        step.water = step.water && waterLeavesFirst(*reason.rule);
        const std::string noun = siteNoun(*reason.rule);
        if (std::find(nouns.begin(), nouns.end(), noun) == nouns.end()) nouns.push_back(noun);
        // A fixed rule changes each of its sites by its formula once (two demethylations: a methyl
        // each); a cut-off's product is the row's whole change.
        const auto perSite = reason.rule->kind == ChangeKind::Fixed
                                 ? changeOf(reason.rule->count < 0 ? -1 : 1, reason.rule->formula)
                                 : change;
        for (const auto& atoms : reason.atoms) {
          const double w = SiteReactivity(m_graph, *reason.rule, atoms);
          const auto& siteChange = perSite ? *perSite : *change;
          step.sites.push_back({ChangedAtoms(m_graph, *reason.rule, atoms, siteChange), w,
                                GivenBackInCollision(m_graph, *reason.rule, atoms),
                                RemovedAtoms(m_graph, *reason.rule, atoms, siteChange)});
          step.total += w;
          const std::string rule(reason.rule->name);
          if (!step.sites.back().removed.empty() && step.removes.find(rule) == std::string::npos)
            step.removes += (step.removes.empty() ? "" : " or ") + rule;
        }
      }
      step.noun = nouns.size() == 1 ? nouns.front() : "the sites of " + row.formula;
      m_changes.push_back(std::move(*change));
      m_steps.push_back(std::move(step));
    }
  }

  ProductChoice Choose(int count, std::string_view formula, int slot, double fragment) const override {
    const std::string which = "fragment " + std::to_string(slot + 1);
    const auto change = changeOf(count, formula);
    const auto steps = decompose(count, formula);
    const auto& explanations = explain(fragment);
    Possible can = change ? possible(*change, steps, explanations) : Possible{};
    // A product above the metabolite's precursor cannot form: only the shifted one can be there.
    const double precursor = m_precursor + (change ? change->monoisotopicMass() / std::abs(m_charge) : 0);
    if (fragment > precursor) {
      can.unchanged = "above its precursor ion's mass";
      return finish(which, {false, true, which + " lies above the metabolite's precursor, so it holds the change", ": shifted"},
                    can);
    }
    return finish(which, judge(which, fragment, steps, explanations), can);
  }

 private:
  // The choice by the sites' shares, before what cannot exist is taken out.
  Verdict judge(const std::string& which, double fragment, const std::vector<std::size_t>& steps,
                const std::vector<FragmentExplanation>& explanations) const {
    if (steps.empty()) return {true, true, which + ": the structure offers no sites for the whole change", ": both"};
    for (const std::size_t s : steps)
      if (m_steps[s].conjugate)
        return {true, false, which + ": " + std::string(m_steps[s].row->reasons.front().rule->name) +
                                 ", a conjugate that leaves first", ", so the fragment shows unchanged"};
    if (std::all_of(steps.begin(), steps.end(), [&](std::size_t s) { return m_steps[s].water; }))
      return {true, false, which + ": " + std::string(m_steps[steps.front()].row->reasons.front().rule->name) +
                               ", whose water leaves first", ", so the fragment shows unchanged"};
    if (explanations.empty())
      return {true, true, which + ": no part of the structure explains " + mzText(fragment), ": both"};
    // The shares of the change that the fragment holds (showing it shifted, or both ways where
    // the collision can undo it) and that lie outside it, each explanation weighed by its cost.
    double inside = 0, undone = 0, outside = 0, weights = 0;
    std::vector<std::size_t> unique;
    for (const std::size_t s : steps)
      if (std::find(unique.begin(), unique.end(), s) == unique.end()) unique.push_back(s);
    std::vector<double> stepHeld(unique.size(), 0), stepOut(unique.size(), 0);
    const double best = explanations.front().cost;
    for (const FragmentExplanation& e : explanations) {
      const double w = std::exp(-kCostDecay * (e.cost - best));
      double in = 1, back = 1, out = 1;
      for (const std::size_t s : steps) {
        const Shares share = shares(m_steps[s], e.atoms);
        in *= share.inside + share.undone;
        back *= share.undone;
        out *= share.outside;
      }
      for (std::size_t u = 0; u < unique.size(); ++u) {
        const Shares share = shares(m_steps[unique[u]], e.atoms);
        stepHeld[u] += w * (share.inside + share.undone);
        stepOut[u] += w * share.outside;
      }
      inside += w * (in - back);
      undone += w * back;
      outside += w * out;
      weights += w;
    }
    inside /= weights;
    undone /= weights;
    outside /= weights;
    std::string noun;
    for (const std::size_t s : unique)
      if (noun.find(m_steps[s].noun) == std::string::npos) noun += (noun.empty() ? "" : " and ") + m_steps[s].noun;
    constexpr double kWhole = 1 - 1e-9;
    if (inside >= kWhole) return {false, true, which + " holds " + noun, ": shifted"};
    if (outside >= kWhole) return {true, false, which + " holds none of " + noun, ": unchanged"};
    if (undone >= kWhole) return {true, true, which + " holds " + noun + ", a change the collision also undoes", ": both"};
    if (inside >= kConfidentShare) return {false, true, which + " holds " + percent(inside) + " of " + noun + " by reactivity", ": shifted"};
    if (outside >= kConfidentShare)
      return {true, false, which + " holds " + percent(1 - outside) + " of " + noun + " by reactivity", ": unchanged"};
    // Where the fragment's cuts run through the change (a site held in part, or a change of two
    // reactions, one inside and one outside), the shares do not add up to the whole: say what it holds.
    const double held = inside + undone, across = 1 - held - outside;
    if (across <= 1e-9)
      return {true, true, which + " holds " + percent(held) + " of " + noun + " by reactivity, " + percent(outside) +
                              " lies outside it", ": both"};
    if (unique.size() == 1) {
      if (held <= 1e-9 && outside <= 1e-9)
        return {true, true, which + " holds " + noun + " only in part: its cuts run through the change", ": both"};
      return {true, true, which + " holds " + percent(held) + " of " + noun + " by reactivity, " + percent(outside) +
                              " lies outside it, and its cuts run through the rest", ": both"};
    }
    std::string parts;
    for (std::size_t u = 0; u < unique.size(); ++u) {
      const double h = stepHeld[u] / weights, o = stepOut[u] / weights;
      const std::string& n = m_steps[unique[u]].noun;
      const std::string part = h >= kWhole ? "all of " + n
                               : o >= kWhole ? "none of " + n
                               : h + o <= 1e-9 ? n + " only in part"
                                               : percent(h) + " of " + n + " by reactivity";
      parts += (parts.empty() ? "" : " and ") + part;
    }
    return {true, true, which + " holds " + parts + ", so the change lies across its cuts", ": both"};
  }

  // The choice with what cannot exist taken out; where the choice keeps only a product that
  // cannot exist, the other is written if it can. The products left out because they cannot
  // exist carry why, for the run's note: all of them where the fragment gives the metabolite
  // nothing, else those the choice would have written.
  static ProductChoice finish(const std::string& which, const Verdict& v, const Possible& can) {
    const bool unchangedOk = can.unchanged.empty(), shiftedOk = can.shifted.empty();
    ProductChoice out{v.unchanged && unchangedOk, v.shifted && shiftedOk, {}};
    if (!out.unchanged && !out.shifted) {
      out.unchanged = unchangedOk;
      out.shifted = shiftedOk;
    }
    const bool nothing = !out.unchanged && !out.shifted;
    if ((nothing || v.unchanged) && !unchangedOk) out.unchangedImpossible = can.unchanged;
    if ((nothing || v.shifted) && !shiftedOk) out.shiftedImpossible = can.shifted;
    if (out.unchanged == v.unchanged && out.shifted == v.shifted) {
      out.reason = v.description + v.verdict;
      return out;
    }
    std::string why;
    if (!unchangedOk && (v.unchanged || out.shifted)) why += "its unchanged product cannot exist (" + can.unchanged + ")";
    if (!shiftedOk && (v.shifted || out.unchanged))
      why += (why.empty() ? "its shifted product cannot exist (" : ", nor its shifted one (") + can.shifted + ")";
    if (!out.unchanged && !out.shifted) {
      out.reason = v.description + "; neither of " + which + "'s products can exist: unchanged, " + can.unchanged +
                   "; shifted, " + can.shifted;
      return out;
    }
    out.reason = v.description + "; " + why + (out.shifted ? ": shifted" : ": unchanged");
    return out;
  }

  // Whether each product can exist over any of the fragment's explanations, else why not (of
  // the cheapest): the ion's formula held by the metabolite's precursor, the unchanged one free
  // of atoms every site of a reaction removes, and the shifted one holding whole what a site
  // removes, with heavy atoms and a place for the charge left.
  Possible possible(const chemistry::MoleculeFormula& change, const std::vector<std::size_t>& steps,
                    const std::vector<FragmentExplanation>& explanations) const {
    if (explanations.empty()) return {};
    Counts precursor = m_counts;
    for (int z = 1; z <= chemistry::kElementCount; ++z) precursor[static_cast<std::size_t>(z)] += change.count(z);
    precursor[1] += m_charge;
    std::vector<std::size_t> unique;
    for (const std::size_t s : steps)
      if (std::find(unique.begin(), unique.end(), s) == unique.end()) unique.push_back(s);
    Possible first;
    for (std::size_t i = 0; i < explanations.size(); ++i) {
      const Possible p = possible(explanations[i], change, precursor, unique);
      if (i == 0) first = p;
      if (p.unchanged.empty()) first.unchanged.clear();
      if (p.shifted.empty()) first.shifted.clear();
      if (first.unchanged.empty() && first.shifted.empty()) break;
    }
    return first;
  }

  Possible possible(const FragmentExplanation& e, const chemistry::MoleculeFormula& change, const Counts& precursor,
                    const std::vector<std::size_t>& steps) const {
    Possible out;
    Counts ion(m_counts.size(), 0);
    for (const int a : e.atoms) {
      const GraphAtom& atom = m_graph.atoms[static_cast<std::size_t>(a)];
      ++ion[static_cast<std::size_t>(atom.element)];
      ion[1] += atom.hydrogens;
    }
    ion[1] += e.hydrogenShift;
    Counts shifted = ion;
    for (int z = 1; z <= chemistry::kElementCount; ++z) shifted[static_cast<std::size_t>(z)] += change.count(z);
    const std::string ionText = formulaText(ion, m_charge), precursorText = formulaText(precursor, m_charge);
    for (std::size_t z = 1; z < ion.size(); ++z) {
      const std::string symbol(chemistry::elementSymbol(static_cast<int>(z)));
      if (out.unchanged.empty() && ion[z] > precursor[z])
        out.unchanged = "its ion " + ionText + " holds " + (precursor[z] <= 0 ? symbol + ", which" : "more " + symbol + " than") +
                        " the metabolite's " + precursorText + (precursor[z] <= 0 ? " lacks" : " does");
      if (out.shifted.empty() && shifted[z] < 0)
        out.shifted = "its ion " + ionText + " holds " + (ion[z] == 0 ? "no " : "too few ") + symbol + " for the change to remove";
      else if (out.shifted.empty() && shifted[z] > precursor[z])
        out.shifted = "as " + formulaText(shifted, m_charge) + " it would hold more " + symbol +
                      " than the metabolite's " + precursorText;
    }
    const bool chargeSite = holdsChargeSite(e.atoms);
    for (const std::size_t s : steps) {
      const Step& step = m_steps[s];
      bool unchangedOk = false, shiftedOk = false;
      std::string whyNot;  // of the weightiest site that leaves no shifted ion
      double weightiest = -1;
      bool weighed = false;  // a site the enzymes take at all
      for (const Site& site : step.sites) {
        if (site.weight <= 0) continue;
        weighed = true;
        std::size_t held = 0;
        for (const int a : site.removed) held += std::binary_search(e.atoms.begin(), e.atoms.end(), a) ? 1 : 0;
        if (held == 0) {
          unchangedOk = shiftedOk = true;
          break;
        }
        std::string why;
        if (held < site.removed.size()) {
          why = "it holds only part of what " + step.removes + " removes";
        } else {
          std::vector<int> rest;
          std::set_difference(e.atoms.begin(), e.atoms.end(), site.removed.begin(), site.removed.end(),
                              std::back_inserter(rest));
          if (rest.empty()) why = "nothing of it is left once " + step.removes + " removes its atoms";
          else if (chargeSite && !holdsChargeSite(rest))
            why = "once " + step.removes + " removes its atoms, what is left (" + std::to_string(rest.size()) +
                  (rest.size() == 1 ? " heavy atom" : " heavy atoms") +
                  ") has no place for the charge: no heteroatom, double bond or aromatic ring";
          else shiftedOk = true;
        }
        if (!why.empty() && site.weight > weightiest) {
          weightiest = site.weight;
          whyNot = why;
        }
      }
      if (!weighed) unchangedOk = shiftedOk = true;  // nothing known of where it happens
      if (!unchangedOk && out.unchanged.empty())
        out.unchanged = "every part that explains it holds atoms that " + step.removes + " removes";
      if (!shiftedOk && out.shifted.empty()) out.shifted = whyNot;
    }
    return out;
  }

  // A heteroatom, an aromatic atom or a double or triple bond within `atoms` (ascending): where
  // an even-electron ion of the drug keeps its charge.
  bool holdsChargeSite(const std::vector<int>& atoms) const {
    auto in = [&](int a) { return std::binary_search(atoms.begin(), atoms.end(), a); };
    for (const int a : atoms) {
      const GraphAtom& atom = m_graph.atoms[static_cast<std::size_t>(a)];
      if (atom.aromatic || atom.element == 7 || atom.element == 8 || atom.element == 15 || atom.element == 16) return true;
    }
    for (const GraphBond& b : m_graph.bonds)
      if (b.order >= 2 && in(b.a) && in(b.b)) return true;
    return false;
  }

  static std::string mzText(double mz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", mz);
    return text;
  }

  struct Shares {
    double inside = 0;   // sites whose changed atoms the part holds all of
    double undone = 0;   // of those, the ones whose change the collision can undo
    double outside = 0;  // sites it holds none of
  };

  // Fractions of the step's reactivity by what the part holds of each site's changed atoms.
  static Shares shares(const Step& step, const std::vector<int>& atoms) {
    Shares out;
    if (step.total <= 0) return out;
    for (const Site& site : step.sites) {
      std::size_t held = 0;
      for (const int a : site.changed) held += std::binary_search(atoms.begin(), atoms.end(), a) ? 1 : 0;
      if (held == site.changed.size()) (site.givenBack ? out.undone : out.inside) += site.weight / step.total;
      else if (held == 0) out.outside += site.weight / step.total;
    }
    return out;
  }

  // The fewest reactions (rows the structure allows) whose changes add up to the row's, each
  // used no more often than it has sites.
  std::vector<std::size_t> decompose(int count, std::string_view formula) const {
    const auto target = changeOf(count, formula);
    if (!target || target->empty()) return {};
    std::vector<std::size_t> chosen;
    std::vector<std::size_t> found;
    auto search = [&](auto&& self, std::size_t from, int left, const chemistry::MoleculeFormula& sum) -> bool {
      if (left == 0) {
        if (sum == *target) {
          found = chosen;
          return true;
        }
        return false;
      }
      for (std::size_t i = from; i < m_steps.size(); ++i) {
        const auto uses = static_cast<std::size_t>(std::count(chosen.begin(), chosen.end(), i));
        if (uses >= m_steps[i].sites.size()) continue;
        const auto next = sum.plus(m_changes[i]);
        if (!next) continue;
        chosen.push_back(i);
        if (self(self, i, left - 1, *next)) return true;
        chosen.pop_back();
      }
      return false;
    };
    for (int n = 1; n <= kMostSteps; ++n)
      if (search(search, 0, n, chemistry::MoleculeFormula())) return found;
    return {};
  }

  const std::vector<FragmentExplanation>& explain(double fragment) const {
    auto at = m_explained.find(fragment);
    if (at == m_explained.end())
      at = m_explained.emplace(fragment, m_annotator.Explain(fragment, FragmentAnnotator::ToleranceOf(fragment))).first;
    return at->second;
  }

  MoleculeGraph m_graph;
  FragmentAnnotator m_annotator;
  std::vector<Suggestion> m_rows;
  int m_charge;
  double m_precursor = 0;  // the parent's precursor m/z
  Counts m_counts;         // the parent's atoms
  std::vector<chemistry::MoleculeFormula> m_changes;  // per step, its row's change
  std::vector<Step> m_steps;
  mutable std::map<double, std::vector<FragmentExplanation>> m_explained;  // per fragment m/z
};

}  // namespace

std::unique_ptr<ProductIonChooser> MakeProductIonChooser(const Molecule& molecule, std::vector<Suggestion> rows,
                                                         int productCharge) {
  return std::make_unique<Chooser>(molecule, std::move(rows), productCharge);
}

}  // namespace structure
