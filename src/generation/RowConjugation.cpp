#include "generation/RowConjugation.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "chemistry/Elements.h"
#include "platform/Error.h"
#include "platform/LocaleNumbers.h"

namespace orvalis {
namespace {

constexpr int kHydrogen = 1;
constexpr int kCarbon = 6;

// Atoms other than hydrogen, either sign: how far a change lies from none.
int64_t heavyAtomsOf(const chemistry::MoleculeFormula& f) {
  int64_t atoms = 0;
  for (int z = 1; z <= chemistry::kElementCount; ++z) atoms += z == kHydrogen ? 0 : std::llabs(f.count(z));
  return atoms;
}

// The atoms of `f` with counts of the sign `positive`, as a formula of positive counts.
chemistry::MoleculeFormula partOf(const chemistry::MoleculeFormula& f, bool positive) {
  chemistry::MoleculeFormula part;
  for (int z = 1; z <= chemistry::kElementCount; ++z) {
    const int64_t c = f.count(z);
    if (c == 0 || (c > 0) != positive) continue;
    if (const auto atom = chemistry::MoleculeFormula::parse(chemistry::elementSymbol(z)))
      if (auto sum = part.plus(*atom, std::llabs(c))) part = std::move(*sum);
  }
  return part;
}

// The added group of each row of the conjugate table, read once: a run asks for every used row.
const std::vector<std::optional<chemistry::MoleculeFormula>>& addedGroups() {
  static const auto groups = [] {
    std::vector<std::optional<chemistry::MoleculeFormula>> v;
    for (const chemistry::ConjugateLoss& loss : chemistry::kConjugateLosses)
      v.push_back(chemistry::MoleculeFormula::parse(loss.added));
    return v;
  }();
  return groups;
}

}  // namespace

std::optional<RowConjugation> ConjugationOf(const std::string& count, const std::string& formula) {
  const auto english = platform::NumberLocale::english();
  if (!platform::isNumber(count, english)) return std::nullopt;
  int16_t times = 0;
  try {
    times = platform::roundToInt16(platform::localeNumber(count, english));
  } catch (const platform::Error&) {
    return std::nullopt;
  }
  const auto part = chemistry::MoleculeFormula::parseTransformation(formula);
  if (times < 1 || !part) return std::nullopt;
  const auto change = chemistry::MoleculeFormula().plus(*part, times);
  if (!change) return std::nullopt;

  std::optional<RowConjugation> best;
  std::tuple<int64_t, double> bestRank{};
  const auto& groups = addedGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const chemistry::ConjugateLoss& loss = chemistry::kConjugateLosses[i];
    const auto& added = groups[i];
    if (!added) continue;
    if (best && best->added == *added) {
      if (best->conjugate == loss.conjugate) best->losses.push_back(&loss);
      continue;
    }
    auto rest = change->plus(*added, -1);
    if (!rest) continue;
    bool holds = true;
    for (int z = 1; z <= chemistry::kElementCount && holds; ++z)
      holds = z == kHydrogen || z == kCarbon || rest->count(z) >= 0;
    if (!holds) continue;
    const std::tuple<int64_t, double> rank{heavyAtomsOf(*rest), std::abs(rest->monoisotopicMass())};
    if (best && !(rank < bestRank)) continue;
    best = RowConjugation{loss.conjugate, *added, std::move(*rest), {&loss}};
    bestRank = rank;
  }
  return best;
}

std::string ChangeText(const chemistry::MoleculeFormula& change) {
  const std::string gained = partOf(change, true).text(), lost = partOf(change, false).text();
  std::string text;
  if (!gained.empty()) text = "+ " + gained;
  if (!lost.empty()) text += (text.empty() ? "- " : " - ") + lost;
  return text;
}

}  // namespace orvalis
