#include "generation/TransitionListBuilder.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "chemistry/Elements.h"
#include "generation/RowConjugation.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/LocaleNumbers.h"

namespace orvalis {
namespace {

// The mass of a proton, the charge that an ion of the run carries per charge (CODATA 2018).
constexpr double kProtonMass = 1.007276466621;
// The least neutral mass a product may keep beyond its charges: half the lightest atom, so that
// the table's rounded offsets and the instrument's m/z error never take a real product away.
constexpr double kLeastNeutralMass = 0.5;

// The bit pattern that == compares by: +0 and -0 are equal, so they share one key.
uint64_t exactKey(double v) { return std::bit_cast<uint64_t>(v == 0.0 ? 0.0 : v); }

}  // namespace

std::string PlannedTransitions::reasonOf(const TransitionOrigin& origin) const {
  if (origin.offsetIndex < 0 || origin.source == TransitionSource::Parent) return {};
  const auto k = static_cast<std::size_t>(origin.offsetIndex);
  std::string reason;
  if (k < offsets.rows.size() && offsets.rows[k].judgement) reason = offsets.rows[k].judgement->reason;
  if (origin.fragmentSlot >= 0 && !productReasons.empty()) {
    const std::string& product =
        productReasons.at(k * static_cast<std::size_t>(kFragmentSlots) + static_cast<std::size_t>(origin.fragmentSlot));
    if (!product.empty()) reason = reason.empty() ? product : reason + "; " + product;
  }
  return reason;
}

TransitionListBuilder::TransitionListBuilder(const MProcPrefs& prefs, GenerationOptions options) : m_prefs(prefs) {
  m_list.options = std::move(options);
}

PlannedTransitions TransitionListBuilder::build(TransformationOffsets offsets) && {
  m_list.offsets = std::move(offsets);
  m_offsets = m_list.offsets.values();
  for (std::size_t k = 0; k < m_list.offsets.rows.size(); ++k) {
    const auto& judgement = m_list.offsets.rows[k].judgement;
    if (!judgement) continue;
    m_shiftedPlausible.resize(m_offsets.size(), 1);
    m_shiftedPlausible[k] = judgement->shiftedProduct ? 1 : 0;
  }
  const GenerationOptions& options = m_list.options;
  const auto n = static_cast<int32_t>(m_offsets.size());
  // Offsets are masses: an ion of charge z moves by offset / |z| on the m/z scale.
  const auto precursorDivisor = static_cast<double>(std::abs(options.charge));
  const auto productDivisor = static_cast<double>(std::abs(options.productCharge));
  const double parent = m_prefs.ParentMass();
  if (options.parentFormula) {
    buildMetaboliteFormulas();
    // A known formula gives each metabolite its exact m/z, not the table's rounded offset: the
    // ion's own m/z as its formula and adduct give it, and the exact mass its fragment gains.
    const chemistry::Adduct adduct = options.adduct ? *options.adduct : *chemistry::Adduct::protonated(options.charge);
    const double parentMass = options.parentFormula->monoisotopicMass();
    for (const chemistry::MoleculeFormula& formula : m_list.formulas) {
      m_q1Shifts.push_back(adduct.mz(*adduct.ionFormula(formula)) - parent);
      m_q3Shifts.push_back((formula.monoisotopicMass() - parentMass) / productDivisor);
    }
  } else if (precursorDivisor != 1.0 || productDivisor != 1.0) {
    for (const double o : m_offsets) {
      m_q1Shifts.push_back(o / precursorDivisor);
      m_q3Shifts.push_back(o / productDivisor);
    }
  }
  const bool inclusionList = m_prefs.BuildInclusionList();
  // Room for every candidate at once: a large list is then filled without rehashing.
  int64_t slots = 1;
  if (!inclusionList) {
    slots = 0;
    for (int32_t i = 0; i < kFragmentSlots; ++i) slots += m_prefs.FragmentMass(i) != 0.0 ? 1 : 0;
  }
  const auto candidates =
      static_cast<std::size_t>(slots * (1 + 2 * static_cast<int64_t>(n)) + (options.conjugateLoss ? 2 * n : 0));
  auto& transitions = m_list.transitions;
  auto& origins = m_list.origins;
  m_seen.reserve(m_seen.size() + candidates);
  transitions.reserve(transitions.size() + candidates);
  origins.reserve(origins.size() + candidates);
  if (inclusionList) {
    m_currentSlot = -1;
    addTransition(parent, parent, 0.0);
    if (n >= 1) addMetaboliteTransitions(parent, parent, 0.0);
    return std::move(m_list);
  }
  if (options.productJudge && n >= 1)
    m_list.productReasons.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(kFragmentSlots));
  int32_t firstSlot = -1;
  for (int32_t i = 0; i < kFragmentSlots; ++i) {
    const double fragment = m_prefs.FragmentMass(i);
    if (fragment == 0.0) continue;
    const double ce = m_prefs.FragmentCE(i);
    if (firstSlot < 0) firstSlot = i;
    m_currentSlot = i;
    const auto slot = static_cast<std::size_t>(i);
    m_predictCe = options.cePredict && (options.cePredictAll || options.ceMissing[slot]);
    addTransition(parent, fragment, ce);
    if (n >= 1) addMetaboliteTransitions(parent, fragment, ce);
  }
  m_currentSlot = -1;
  if (options.conjugateLoss && firstSlot >= 0) {
    // The first fragment's CE, or as its transitions have it, a predicted one.
    const auto first = static_cast<std::size_t>(firstSlot);
    m_predictCe = options.cePredict && (options.cePredictAll || options.ceMissing[first]);
    addConjugateLosses(parent, m_prefs.FragmentCE(firstSlot));
  }
  m_predictCe = false;
  return std::move(m_list);
}

void TransitionListBuilder::buildMetaboliteFormulas() {
  const GenerationOptions& options = m_list.options;
  const chemistry::MoleculeFormula& parentFormula = *options.parentFormula;
  const auto& rows = m_list.offsets.rows;
  auto& formulas = m_list.formulas;
  formulas.clear();
  formulas.reserve(rows.size());
  const auto english = platform::NumberLocale::english();
  // The messages are made only for the metabolite refused: a run may have thousands.
  auto fail = [this](std::size_t k, const std::string& what) {
    throw platform::Error(platform::number(platform::Failure::InvalidArgument),
                          m_list.moleculeName(static_cast<int32_t>(k)) + ": its " + what + ".");
  };
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::string& countText = rows[k].count;
    const std::string& formulaText = rows[k].formula;
    if (!platform::isNumber(countText, english)) fail(k, "count \"" + countText + "\" is not a number");
    int16_t count = 0;
    try {
      count = platform::roundToInt16(platform::localeNumber(countText, english));
    } catch (const platform::Error&) {
      fail(k, "count \"" + countText + "\" lies beyond 16 bits");
    }
    const auto change = chemistry::MoleculeFormula::parseTransformation(formulaText);
    if (!change) fail(k, "formula \"" + formulaText + "\" is not a formula");
    auto formula = parentFormula.plus(*change, count);
    if (!formula) fail(k, "formula holds more atoms of an element than a formula can");
    if (const int z = formula->firstNegative())
      fail(k, "formula (" + parentFormula.text() + " with " + platform::formatInteger(count) + " x " + formulaText +
                  ") would hold " + platform::formatInteger(formula->count(z)) + " " +
                  std::string(chemistry::elementSymbol(z)));
    if (options.adduct) {
      const auto ion = options.adduct->ionFormula(*formula);
      if (!ion || ion->firstNegative())
        fail(k, "formula " + formula->text() + " has too few atoms for the adduct " + options.adduct->notation());
    }
    formulas.push_back(std::move(*formula));
  }
}

void TransitionListBuilder::addConjugateLosses(double parent, double ce) {
  const GenerationOptions& options = m_list.options;
  const auto divisor = static_cast<double>(std::abs(options.charge));
  std::optional<chemistry::Adduct> adduct;
  if (options.parentFormula)
    adduct = options.adduct ? *options.adduct : *chemistry::Adduct::protonated(options.charge);
  const auto& rows = m_list.offsets.rows;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto conjugation = ConjugationOf(rows[k].count, rows[k].formula);
    if (!conjugation) continue;
    const double q1 = (m_q1Shifts.empty() ? m_offsets[k] : m_q1Shifts[k]) + parent;
    const TransitionOrigin origin{TransitionSource::ConjugateLoss, static_cast<int32_t>(k), -1};
    for (const chemistry::ConjugateLoss* loss : conjugation->losses) {
      double q3 = 0;
      std::string product;
      if (loss->lost == loss->added) {
        // Back to the aglycone: the parent, or the intermediate a two-step row passes through.
        // Its m/z as the metabolites' are made: from its formula when the parent's is known.
        const auto& rest = conjugation->rest;
        const auto molecule = adduct && !rest.empty() ? options.parentFormula->plus(rest) : std::nullopt;
        const auto ion = molecule ? adduct->ionFormula(*molecule) : std::nullopt;
        q3 = rest.empty() ? parent : ion ? adduct->mz(*ion) : parent + rest.monoisotopicMass() / divisor;
        product = rest.empty() ? "parent" : "parent " + ChangeText(rest);
      } else {
        const auto lost = chemistry::MoleculeFormula::parse(loss->lost);
        q3 = q1 - lost->monoisotopicMass() / divisor;
        product = "precursor - " + lost->text();
      }
      if (!possible(q1, q3, origin, true)) continue;
      if (add(q1, q3, ce, origin)) m_list.conjugateProducts.push_back(std::move(product));
    }
  }
}

bool TransitionListBuilder::possible(double q1, double q3, const TransitionOrigin& origin, bool sameCharge) {
  const GenerationOptions& options = m_list.options;
  if (!options.leaveOutImpossible) return true;
  const auto precursorCharge = static_cast<double>(std::abs(options.charge));
  const auto productCharge = sameCharge ? precursorCharge : static_cast<double>(std::abs(options.productCharge));
  const double carriers = (options.charge > 0 ? kProtonMass : -kProtonMass) * productCharge;
  const char* why = nullptr;
  if (!(q3 > 0))
    why = "at or below m/z 0";
  else if (q3 * productCharge > q1 * precursorCharge)
    why = "above its precursor ion's mass";
  else if (q3 * productCharge - carriers < kLeastNeutralMass)
    why = "too light to hold what the row removes";
  if (!why) return true;
  m_list.impossible.push_back({origin, q1, q3, why});
  return false;
}

void TransitionListBuilder::addMetaboliteTransitions(double parent, double fragment, double ce) {
  const bool charged = !m_q1Shifts.empty();
  // The pairs a few offsets ahead are asked for early, so that their table slots arrive from
  // memory while this offset's pairs are checked.
  constexpr std::size_t kAhead = 16;
  const bool nl = m_prefs.IncludeCommonNL(), cf = m_prefs.IncludeCommonFragments();
  const auto& rows = m_list.offsets.rows;
  const ProductJudge& productJudge = m_list.options.productJudge;
  // An inclusion list needs every metabolite's Q1, so only MRM runs judge the products.
  const bool mrm = m_currentSlot >= 0;
  const bool checked = mrm && m_list.options.leaveOutImpossible;
  for (std::size_t k = 0; k < m_offsets.size(); ++k) {
    if (const std::size_t a = k + kAhead; a < m_offsets.size()) {
      const double aheadQ1 = (charged ? m_q1Shifts[a] : m_offsets[a]) + parent;
      if (nl) m_seen.prefetch(exactKey(aheadQ1), exactKey((charged ? m_q3Shifts[a] : m_offsets[a]) + fragment));
      if (cf) m_seen.prefetch(exactKey(aheadQ1), exactKey(fragment));
    }
    const double o = m_offsets[k];
    const double q1 = (charged ? m_q1Shifts[k] : o) + parent;
    const auto index = static_cast<int32_t>(k);
    bool shifted = true, unchanged = true;
    if (mrm && productJudge) {
      const OffsetRow& r = rows[k];
      ProductJudgement j = productJudge(o, r.count, r.formula, r.name, m_currentSlot, fragment);
      shifted = j.shifted;
      unchanged = j.unchanged;
      m_list.productReasons[k * static_cast<std::size_t>(kFragmentSlots) + static_cast<std::size_t>(m_currentSlot)] =
          std::move(j.reason);
    } else if (mrm && k < m_shiftedPlausible.size()) {
      shifted = m_shiftedPlausible[k] != 0;
    }
    if (nl && shifted) {
      const double q3 = (charged ? m_q3Shifts[k] : o) + fragment;
      const TransitionOrigin origin{TransitionSource::CommonNeutralLoss, index, m_currentSlot};
      if (!checked || possible(q1, q3, origin, false)) add(q1, q3, ce, origin);
    }
    if (cf && unchanged) {
      const TransitionOrigin origin{TransitionSource::CommonFragment, index, m_currentSlot};
      if (!checked || possible(q1, fragment, origin, false)) add(q1, fragment, ce, origin);
    }
  }
}

void TransitionListBuilder::addTransition(double q1, double q3, double ce) {
  add(q1, q3, ce, {TransitionSource::Parent, -1, m_currentSlot});
}

bool TransitionListBuilder::add(double q1, double q3, double ce, const TransitionOrigin& origin) {
  auto& transitions = m_list.transitions;
  // First (Q1, Q3) wins, compared with ==: a NaN equals nothing, so it is always stored and
  // never kept as a key.
  if (!std::isnan(q1) && !std::isnan(q3)) {
    if (transitions.size() > ExactPairSet::kMaxIndex)
      throw platform::makeError(platform::Failure::Overflow,
                                "more than " + std::to_string(ExactPairSet::kMaxIndex) + " transitions");
    const auto pairAt = [&transitions](uint32_t i) {
      const Transition& t = transitions[i];
      return std::pair{exactKey(t.Q1), exactKey(t.Q3)};
    };
    if (!m_seen.insert(exactKey(q1), exactKey(q3), static_cast<uint32_t>(transitions.size()), pairAt)) return false;
  }
  transitions.push_back({q1, q3, m_predictCe ? m_list.options.cePredict->at(q1) : ce});
  m_list.origins.push_back(origin);
  return true;
}

}  // namespace orvalis
