// The products part: the metabolite transitions a screen writes, checked against the metabolites'
// measured spectra. For each pair, the parent's five most intense product ions above m/z 50, at
// least 2 below the precursor and at least 5 % of the base peak, at the collision energy nearest
// 35 (the first of equals); the pair's change as the only row, both products included. A
// metabolite transition is measured when the metabolite's spectrum at the same energy shows its
// Q3 within 5 mDa at 5 % of its base peak. Today's rule (both products of every fragment) beside
// the structure's choice (ProductIonChoice.h, from the parent's SMILES).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "chemistry/Elements.h"
#include "evaluate/EvaluationPart.h"
#include "generation/TransitionListBuilder.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "evaluate/MassBankSet.h"
#include "settings/MProcPrefs.h"
#include "structure/ProductIonChoice.h"
#include "structure/StructureSites.h"
#include "structure/TransformationSuggester.h"

namespace evaluate {
namespace {

// The measure: the parent's five most intense product ions above m/z 50, at least 2 below the
// precursor and at least 5 % of the base peak, at the energy nearest 35; a product is measured
// when the metabolite's spectrum at the same energy shows it within 5 mDa at 5 % of its base peak.
constexpr int kFragments = 5;
constexpr double kLeastFragmentMz = 50;
constexpr double kBelowPrecursor = 2;
constexpr double kLeastRelative = 0.05;
constexpr double kPreferredEnergy = 35;
constexpr double kMatchTolerance = 0.005;

double basePeak(const spectra::Spectrum& s) {
  double base = 0;
  for (const auto& p : s.peaks) base = std::max(base, p.intensity);
  return base;
}

bool shows(const spectra::Spectrum& s, double mz) {
  const double least = kLeastRelative * basePeak(s);
  return std::any_of(s.peaks.begin(), s.peaks.end(),
                     [&](const spectra::Peak& p) { return std::abs(p.mz - mz) <= kMatchTolerance && p.intensity >= least; });
}

std::vector<double> chooseFragments(const spectra::Spectrum& s) {
  std::vector<spectra::Peak> peaks;
  const double least = kLeastRelative * basePeak(s);
  for (const auto& p : s.peaks)
    if (p.mz > kLeastFragmentMz && p.mz <= *s.precursorMz - kBelowPrecursor && p.intensity >= least) peaks.push_back(p);
  std::stable_sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.intensity > b.intensity; });
  std::vector<double> out;
  for (std::size_t i = 0; i < peaks.size() && i < kFragments; ++i) out.push_back(peaks[i].mz);
  return out;
}

// The change as one table row: count 1 and its formula, losses as "-1*" terms ("O+-1*H2").
std::string tableFormula(const chemistry::MoleculeFormula& change) {
  std::string formula;
  for (int z = 1; z <= chemistry::kElementCount; ++z) {
    const auto n = change.count(z);
    if (n == 0) continue;
    formula += (formula.empty() ? "" : "+") + std::string(n < 0 ? "-1*" : "") + std::string(chemistry::elementSymbol(z)) +
               (std::llabs(n) == 1 ? std::string() : std::to_string(std::llabs(n)));
  }
  return formula;
}

std::string kindOf(const std::string& change) {
  static const std::map<std::string, std::string> kinds = {
      {"+O", "hydroxylation or N-/S-oxidation"}, {"-CH2", "demethylation"}, {"-C2H4", "deethylation"},
      {"+H2", "reduction"}, {"+C2H2O", "acetylation"}, {"+O-H2", "oxidation to a carbonyl"},
      {"+O2", "dihydroxylation"}, {"+H2O", "hydration or hydrolysis"}, {"-C3H6", "depropylation"},
      {"+SO3", "sulfation"}, {"+C6H8O6", "glucuronidation"}, {"-H2", "dehydrogenation"},
      {"+O2-H2", "hydroxylation and oxidation to a carbonyl"}};
  const auto k = kinds.find(change);
  return (k == kinds.end() ? std::string("other") : k->second) + " (" + change + ")";
}

using Key = std::pair<double, double>;  // (Q1, Q3) of a metabolite transition

struct Written {
  std::vector<Key> transitions;
  int impossible = 0;
};

Written metaboliteTransitions(const spectra::Spectrum& parent, const std::vector<double>& fragments,
                              const MeasuredPair& pair, const chemistry::MoleculeFormula& change,
                              const orvalis::ProductJudge& judge) {
  orvalis::MProcPrefs prefs("/nonexistent-evaluation-folder/");
  prefs.ParentMass(*parent.precursorMz);
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    prefs.FragmentMass(static_cast<int32_t>(i), fragments[i]);
    prefs.FragmentCE(static_cast<int32_t>(i), parent.collisionEnergy.value.value_or(0));
  }
  prefs.BuildInclusionList(false);
  prefs.IncludeCommonFragments(true);
  prefs.IncludeCommonNL(true);
  orvalis::TransformationOffsets offsets;
  offsets.rows.push_back({change.monoisotopicMass(), 1, "1", tableFormula(change), pair.change, std::nullopt});
  orvalis::GenerationOptions options;
  options.productJudge = judge;
  const auto planned = orvalis::TransitionListBuilder(prefs, options).build(std::move(offsets));
  Written out;
  for (std::size_t i = 0; i < planned.transitions.size(); ++i) {
    const auto source = planned.origins[i].source;
    if (source != orvalis::TransitionSource::CommonFragment && source != orvalis::TransitionSource::CommonNeutralLoss)
      continue;
    const auto& t = planned.transitions[i];
    out.transitions.push_back({t.Q1, t.Q3});
    if (!(t.Q3 > 0) || t.Q3 > t.Q1) ++out.impossible;
  }
  return out;
}

// The chooser the program's structure module makes, here from the library itself.
orvalis::ProductJudge structureJudge(const std::string& smiles) {
  const auto molecule = structure::Molecule::FromSmiles(smiles);
  std::shared_ptr<structure::ProductIonChooser> chooser =
      structure::MakeProductIonChooser(molecule, structure::TransformationSuggester().Suggest(molecule), 1);
  return [chooser](double, const std::string& count, const std::string& formula, const std::string&, int32_t slot,
                   double fragment) {
    auto choice = chooser->Choose(std::stoi(count), formula, slot, fragment);
    return orvalis::ProductJudgement{choice.unchanged, choice.shifted, std::move(choice.reason)};
  };
}

struct Figures {
  int pairs = 0;
  int todayWritten = 0, todayHits = 0;  // both products of every fragment
  int written = 0, measured = 0;        // the structure's choice
  int kept = 0;                         // today's hits the structure still writes
  int impossible = 0;                   // either way
  void add(const Figures& f) {
    pairs += f.pairs;
    todayWritten += f.todayWritten;
    todayHits += f.todayHits;
    written += f.written;
    measured += f.measured;
    kept += f.kept;
    impossible += f.impossible;
  }
};

std::string percent(int part, int whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", whole > 0 ? 100.0 * part / whole : 0.0);
  return text;
}

std::string ofText(int part, int whole) {
  return std::to_string(part) + " of " + std::to_string(whole) + " (" + percent(part, whole) + ")";
}

// A pair's spectra at one energy: the parent's nearest 35 and the metabolite's at the same.
struct PairSpectra {
  std::vector<spectra::Spectrum> parents, metabolites;
  const spectra::Spectrum* parent = nullptr;
  const spectra::Spectrum* metabolite = nullptr;
  std::optional<chemistry::MoleculeFormula> change;
  std::string missing;  // why the pair is not measured; empty when it is
};

PairSpectra pairSpectra(const std::string& folder, const MeasuredPair& pair) {
  PairSpectra p;
  p.parents = readRecords(folder, pair.parentRecords);
  p.metabolites = readRecords(folder, pair.metaboliteRecords);
  for (const auto& s : p.parents)
    if (s.collisionEnergy.value && s.precursorMz &&
        (!p.parent || std::abs(*s.collisionEnergy.value - kPreferredEnergy) <
                          std::abs(*p.parent->collisionEnergy.value - kPreferredEnergy)))
      p.parent = &s;
  for (const auto& s : p.metabolites)
    if (!p.metabolite && p.parent && s.collisionEnergy.text == p.parent->collisionEnergy.text) p.metabolite = &s;
  p.change = parseChange(pair.change);
  p.missing = !p.parent       ? "no parent spectrum with an energy"
              : !p.change     ? "the change does not read"
              : !p.metabolite ? "no metabolite spectrum at that energy"
                              : "";
  return p;
}

void run(const PartContext& context) {
  Figures total;
  std::map<std::string, Figures> byKind;
  context.out << "# products\tpair\tlab\tparent\tmetabolite\tchange\tenergy\tfragments\ttoday written\ttoday measured"
                 "\twritten\tmeasured\ttoday's hits kept\timpossible\n";
  for (const MeasuredPair& pair : context.pairs) {
    const PairSpectra spectra = pairSpectra(context.folder, pair);
    const spectra::Spectrum* parent = spectra.parent;
    const spectra::Spectrum* metabolite = spectra.metabolite;
    const auto& change = spectra.change;
    const std::string head = "products\t" + std::to_string(pair.number) + '\t' + pair.lab + '\t' + pair.parent + '\t' +
                             pair.metabolite + '\t' + pair.change + '\t';
    // A pair without spectra at one energy, or whose change does not read, is said so and not counted.
    if (!spectra.missing.empty()) {
      context.out << head << (parent ? parent->collisionEnergy.text : "-") << "\t0\tnot measured: " << spectra.missing
                  << '\n';
      continue;
    }
    const auto fragments = chooseFragments(*parent);
    const Written today = metaboliteTransitions(*parent, fragments, pair, *change, {});
    Written chosen;
    try {
      chosen = metaboliteTransitions(*parent, fragments, pair, *change, structureJudge(pair.parentSmiles));
    } catch (const platform::Error&) {
      chosen = today;  // a structure the program cannot read: the run writes today's list
    }
    Figures f;
    f.pairs = 1;
    f.todayWritten = static_cast<int>(today.transitions.size());
    f.written = static_cast<int>(chosen.transitions.size());
    f.impossible = chosen.impossible;  // today's list may hold some: an unchanged fragment above a loss's precursor
    const std::set<Key> written(chosen.transitions.begin(), chosen.transitions.end());
    for (const Key& k : chosen.transitions) f.measured += shows(*metabolite, k.second) ? 1 : 0;
    for (const Key& k : today.transitions)
      if (shows(*metabolite, k.second)) {
        ++f.todayHits;
        f.kept += written.count(k) ? 1 : 0;
      }
    context.out << head << parent->collisionEnergy.text << '\t' << fragments.size() << '\t' << f.todayWritten << '\t'
                << f.todayHits << '\t' << f.written << '\t' << f.measured << '\t' << f.kept << '\t' << f.impossible
                << '\n';
    total.add(f);
    byKind[kindOf(pair.change)].add(f);
  }
  for (const auto& [kind, f] : byKind)
    context.totals.push_back({"products, " + kind,
                              std::to_string(f.pairs) + " pairs: today " + ofText(f.todayHits, f.todayWritten) +
                                  ", with the structure " + ofText(f.measured, f.written) + ", today's hits kept " +
                                  ofText(f.kept, f.todayHits)});
  context.totals.push_back({"product ions measured today", ofText(total.todayHits, total.todayWritten) + " over " +
                                                               std::to_string(total.pairs) + " pairs"});
  context.totals.push_back({"product ions measured with the structure", ofText(total.measured, total.written)});
  context.totals.push_back({"today's hits kept with the structure", ofText(total.kept, total.todayHits)});
  context.totals.push_back({"impossible transitions", std::to_string(total.impossible)});
}

// One line per parent fragment of every measured pair: what the structure writes and why, beside
// what the metabolite's spectrum shows, to read the misses by their cause.
void runChoices(const PartContext& context) {
  context.out << "# product-choices\tpair\tparent\tchange\tfragment\tunchanged measured\tshifted\tshifted measured"
                 "\twritten\tverdict\treason\n";
  for (const MeasuredPair& pair : context.pairs) {
    const PairSpectra spectra = pairSpectra(context.folder, pair);
    if (!spectra.missing.empty()) continue;
    orvalis::ProductJudge judge;
    try {
      judge = structureJudge(pair.parentSmiles);
    } catch (const platform::Error&) {
      continue;
    }
    const auto fragments = chooseFragments(*spectra.parent);
    const double offset = spectra.change->monoisotopicMass();
    for (std::size_t i = 0; i < fragments.size(); ++i) {
      const double shifted = fragments[i] + offset;
      const auto choice = judge(offset, "1", tableFormula(*spectra.change), pair.change, static_cast<int32_t>(i), fragments[i]);
      const bool unchangedSeen = shows(*spectra.metabolite, fragments[i]);
      const bool shiftedSeen = shifted > 0 && shows(*spectra.metabolite, shifted);
      const bool lost = (unchangedSeen && !choice.unchanged) || (shiftedSeen && !choice.shifted);
      const bool wasted = (choice.unchanged && !unchangedSeen) || (choice.shifted && !shiftedSeen);
      const char* written = choice.unchanged && choice.shifted ? "both" : choice.unchanged ? "unchanged" : "shifted";
      char mz[64];
      std::snprintf(mz, sizeof mz, "%.4f\t%s\t%.4f\t%s", fragments[i], unchangedSeen ? "yes" : "no", shifted,
                    shiftedSeen ? "yes" : "no");
      context.out << "product-choices\t" << pair.number << '\t' << pair.parent << '\t' << pair.change << '\t' << mz
                  << '\t' << written << '\t' << (lost ? "lost a hit" : wasted ? "wrote a miss" : "right") << '\t'
                  << choice.reason << '\n';
    }
  }
}

}  // namespace

const RegisterPart kProducts({"products",
                              "the metabolite product ions written today and with the structure, against the "
                              "metabolites' measured spectra",
                              run});

const RegisterPart kProductChoices({"product-choices",
                                    "each parent fragment's products with the structure, and which of them the "
                                    "metabolite's spectrum shows",
                                    runChoices});

}  // namespace evaluate
