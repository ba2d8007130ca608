#include "chemistry/MoleculeFormula.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chemistry/Elements.h"
#include "chemistry/TransformationFormula.h"
#include "platform/Error.h"

namespace chemistry {
namespace {

constexpr std::string_view kCarbon = "C";
constexpr std::string_view kHydrogen = "H";

}  // namespace

std::string hillFormula(std::vector<std::pair<std::string_view, int64_t>> terms) {
  std::erase_if(terms, [](const auto& term) { return term.second == 0; });
  std::sort(terms.begin(), terms.end());
  const auto find = [&](std::string_view symbol) {
    return std::find_if(terms.begin(), terms.end(), [&](const auto& term) { return term.first == symbol; });
  };
  if (const auto carbon = find(kCarbon); carbon != terms.end()) {
    std::rotate(terms.begin(), carbon, carbon + 1);
    if (const auto hydrogen = find(kHydrogen); hydrogen != terms.end()) std::rotate(terms.begin() + 1, hydrogen, hydrogen + 1);
  }
  std::string out;
  for (const auto& [symbol, n] : terms) {
    out += symbol;
    if (n != 1) out += std::to_string(n);
  }
  return out;
}

std::optional<MoleculeFormula> MoleculeFormula::parse(std::string_view text) {
  std::vector<FormulaTerm> terms;
  if (!formulaTerms(text, terms)) return std::nullopt;
  // Counts multiplied through nested groups can pass any integer type: add them as doubles,
  // bounded by the limit, which doubles hold exactly.
  std::array<double, kElementCount + 1> sums{};
  for (const FormulaTerm& t : terms) {
    double& s = sums[static_cast<std::size_t>(t.element)];
    s += t.count;
    if (!(s <= static_cast<double>(kMaxAtomCount))) return std::nullopt;
  }
  MoleculeFormula f;
  for (int z = 1; z <= kElementCount; ++z) {
    const double s = sums[static_cast<std::size_t>(z)];
    if (s != 0) f.m_counts.emplace_back(z, static_cast<int64_t>(s));
  }
  return f;
}

std::optional<MoleculeFormula> MoleculeFormula::parseTransformation(std::string_view text) {
  MoleculeFormula total;
  for (const TransformationPart& part : transformationParts(text)) {
    int32_t times = 0;
    try {
      times = part.times();
    } catch (const platform::Error&) {
      return std::nullopt;
    }
    if (part.formula.empty()) continue;
    const auto one = parse(part.formula);
    if (!one) return std::nullopt;
    auto sum = total.plus(*one, times);
    if (!sum) return std::nullopt;
    total = std::move(*sum);
  }
  return total;
}

std::optional<MoleculeFormula> MoleculeFormula::plus(const MoleculeFormula& other, int64_t times) const {
  // With |n| and |times| each within 2^31, n * times fits in 64 bits.
  if (times > kMaxAtomCount || times < -kMaxAtomCount) return std::nullopt;
  // Both lists are sorted by atomic number: one merge.
  MoleculeFormula f;
  f.m_counts.reserve(m_counts.size() + other.m_counts.size());
  auto a = m_counts.begin(), b = other.m_counts.begin();
  while (a != m_counts.end() || b != other.m_counts.end()) {
    int z = 0;
    int64_t n = 0;
    if (b == other.m_counts.end() || (a != m_counts.end() && a->first < b->first)) {
      z = a->first;
      n = (a++)->second;
    } else {
      z = b->first;
      n = (b++)->second * times;
      if (a != m_counts.end() && a->first == z) n += (a++)->second;
    }
    if (n > kMaxAtomCount || n < -kMaxAtomCount) return std::nullopt;
    if (n != 0) f.m_counts.emplace_back(z, n);
  }
  return f;
}

int MoleculeFormula::firstNegative() const noexcept {
  for (const auto& [z, n] : m_counts)
    if (n < 0) return z;
  return 0;
}

int64_t MoleculeFormula::count(int atomicNumber) const noexcept {
  for (const auto& [z, n] : m_counts)
    if (z == atomicNumber) return n;
  return 0;
}

double MoleculeFormula::monoisotopicMass() const noexcept {
  double mass = 0;
  for (const auto& [z, n] : m_counts) mass += static_cast<double>(n) * elementMass(z, MassKind::Monoisotopic);
  return mass;
}

std::string MoleculeFormula::text() const {
  std::vector<std::pair<std::string_view, int64_t>> terms;
  terms.reserve(m_counts.size());
  for (const auto& [z, n] : m_counts) terms.emplace_back(elementSymbol(z), n);
  return hillFormula(std::move(terms));
}

}  // namespace chemistry
