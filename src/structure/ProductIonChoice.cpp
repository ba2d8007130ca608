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
};

struct Step {
  const Suggestion* row;
  std::vector<Site> sites;
  double total = 0;     // the sites' weights
  bool conjugate;       // every rule a conjugate that leaves first
  bool water;           // every rule adds a water that leaves first
  std::string noun;     // the sites, for the reasons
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
    for (const Suggestion& row : m_rows) {
      auto change = changeOf(row.count, row.formula);
      if (!change || change->empty()) continue;
      Step step{&row, {}, 0, !row.reasons.empty(), !row.reasons.empty(), {}};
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
          step.sites.push_back({ChangedAtoms(m_graph, *reason.rule, atoms, perSite ? *perSite : *change), w,
                                GivenBackInCollision(m_graph, *reason.rule, atoms)});
          step.total += w;
        }
      }
      step.noun = nouns.size() == 1 ? nouns.front() : "the sites of " + row.formula;
      m_changes.push_back(std::move(*change));
      m_steps.push_back(std::move(step));
    }
  }

  ProductChoice Choose(int count, std::string_view formula, int slot, double fragment) const override {
    const std::string which = "fragment " + std::to_string(slot + 1);
    // A product above the metabolite's precursor cannot form: only the shifted one can be there.
    const auto change = changeOf(count, formula);
    const double precursor = m_precursor + (change ? change->monoisotopicMass() / std::abs(m_charge) : 0);
    if (fragment > precursor)
      return {false, true, which + " lies above the metabolite's precursor, so it holds the change: shifted"};
    const auto steps = decompose(count, formula);
    if (steps.empty()) return {true, true, which + ": the structure offers no sites for the whole change: both"};
    for (const std::size_t s : steps)
      if (m_steps[s].conjugate)
        return {true, false, which + ": " + std::string(m_steps[s].row->reasons.front().rule->name) +
                                  ", a conjugate that leaves first, so the fragment shows unchanged"};
    if (std::all_of(steps.begin(), steps.end(), [&](std::size_t s) { return m_steps[s].water; }))
      return {true, false, which + ": " + std::string(m_steps[steps.front()].row->reasons.front().rule->name) +
                                ", whose water leaves first, so the fragment shows unchanged"};
    const auto& explanations = explain(fragment);
    if (explanations.empty())
      return {true, true, which + ": no part of the structure explains " + mzText(fragment) + ": both"};
    // The shares of the change that the fragment holds (showing it shifted, or both ways where
    // the collision can undo it) and that lie outside it, each explanation weighed by its cost.
    double inside = 0, undone = 0, outside = 0, weights = 0;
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
      inside += w * (in - back);
      undone += w * back;
      outside += w * out;
      weights += w;
    }
    inside /= weights;
    undone /= weights;
    outside /= weights;
    std::string noun;
    for (const std::size_t s : steps)
      if (noun.find(m_steps[s].noun) == std::string::npos) noun += (noun.empty() ? "" : " and ") + m_steps[s].noun;
    if (inside >= 1 - 1e-9) return {false, true, which + " holds " + noun + ": shifted"};
    if (outside >= 1 - 1e-9) return {true, false, which + " holds none of " + noun + ": unchanged"};
    if (undone >= 1 - 1e-9)
      return {true, true, which + " holds " + noun + ", a change the collision also undoes: both"};
    if (inside >= kConfidentShare)
      return {false, true, which + " holds " + percent(inside) + " of " + noun + " by reactivity: shifted"};
    if (outside >= kConfidentShare)
      return {true, false, which + " holds " + percent(1 - outside) + " of " + noun + " by reactivity: unchanged"};
    return {true, true, which + " holds " + percent(inside + undone) + " of " + noun + " by reactivity, " +
                            percent(outside) + " lies outside it: both"};
  }

 private:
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
