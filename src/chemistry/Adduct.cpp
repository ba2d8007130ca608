#include "chemistry/Adduct.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "chemistry/Elements.h"

namespace chemistry {
namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A count of at most `max` written in digits at `i` (none: 1). False for 0 or beyond `max`.
bool readCount(std::string_view s, std::size_t& i, int max, int& count) {
  if (i >= s.size() || !isDigit(s[i])) {
    count = 1;
    return true;
  }
  long value = 0;
  while (i < s.size() && isDigit(s[i])) {
    value = value * 10 + (s[i++] - '0');
    if (value > max) return false;
  }
  count = static_cast<int>(value);
  return count >= 1;
}

std::string chargeText(int charge) {
  const int size = std::abs(charge);
  return (size > 1 ? std::to_string(size) : std::string()) + (charge > 0 ? "+" : "-");
}

// The ions of ESI adducts and their charges; any other term is a neutral (H2O, NH3, CH3OH).
struct ChargedTerm {
  const char* formula;
  int charge;
};
constexpr ChargedTerm kChargedTerms[] = {
    {"H", 1},  {"Li", 1}, {"Na", 1}, {"K", 1},     {"Cs", 1},     {"Ag", 1},       {"NH4", 1},   {"Mg", 2},
    {"Ca", 2}, {"F", -1}, {"Cl", -1}, {"Br", -1}, {"I", -1}, {"HCOO", -1}, {"CH3COO", -1}, {"CF3COO", -1},
};

// The charge a term's ion carries: by its atoms, so "CHO2" is formate as "HCOO" is.
int termCharge(const MoleculeFormula& term) {
  static const std::vector<std::pair<MoleculeFormula, int>> known = [] {
    std::vector<std::pair<MoleculeFormula, int>> out;
    for (const auto& t : kChargedTerms) out.emplace_back(*MoleculeFormula::parse(t.formula), t.charge);
    return out;
  }();
  for (const auto& [formula, charge] : known)
    if (formula == term) return charge;
  return 0;
}

std::string chargedTermList() {
  std::string list;
  for (const auto& t : kChargedTerms) list += (list.empty() ? "" : ", ") + std::string(t.formula);
  return list;
}

bool isDimerOrMore(std::string_view s) { return s.size() > 1 && s[0] == '[' && isDigit(s[1]); }

}  // namespace

std::optional<Adduct> Adduct::parse(std::string_view notation) {
  std::string problem;
  return parse(notation, problem);
}

std::string Adduct::problem(std::string_view notation) {
  std::string problem;
  (void)parse(notation, problem);
  return problem;
}

std::optional<Adduct> Adduct::parse(std::string_view notation, std::string& problem) {
  auto a = readNotation(notation);
  const std::string_view s = trimmed(notation);
  if (!a) {
    problem = isDimerOrMore(s) ? "a multimer is not taken (only adducts of one molecule, [M...]): " + std::string(s)
                               : "not an adduct: " + std::string(s);
    return std::nullopt;
  }
  // A lone [M] is the radical ion: the molecule less (or plus) one electron.
  const bool radical = a->m_notation == "[M]+" || a->m_notation == "[M]-";
  if (!radical && a->m_ionCharge != a->m_charge) {
    const auto shown = [](int z) { return std::to_string(std::abs(z)) + (z > 0 ? "+" : "-"); };
    problem = a->m_notation + " states the charge " + shown(a->m_charge) + ", but its ions give " +
              (a->m_ionCharge == 0 ? "none (charged terms: " + chargedTermList() + "; others are neutral)"
                                   : shown(a->m_ionCharge));
    return std::nullopt;
  }
  problem.clear();
  return a;
}

std::optional<Adduct> Adduct::readNotation(std::string_view notation) {
  const std::string_view s = trimmed(notation);
  if (s.size() < 4 || s.substr(0, 2) != "[M") return std::nullopt;
  const std::size_t close = s.rfind(']');
  if (close == std::string_view::npos || close < 2) return std::nullopt;

  Adduct a;
  a.m_notation = "[M";
  std::size_t i = 2;
  while (i < close) {
    const char sign = s[i];
    if (sign != '+' && sign != '-') return std::nullopt;
    ++i;
    int count = 1;
    if (!readCount(s, i, kMaxAdductTermCount, count)) return std::nullopt;
    const std::size_t end = std::min(s.find_first_of("+-]", i), close);
    const std::string_view formulaText = s.substr(i, end - i);
    const auto formula = MoleculeFormula::parse(formulaText);
    if (!formula || formula->empty()) return std::nullopt;
    auto delta = a.m_delta.plus(*formula, sign == '+' ? count : -count);
    if (!delta) return std::nullopt;
    a.m_delta = std::move(*delta);
    a.m_ionCharge += (sign == '+' ? count : -count) * termCharge(*formula);
    a.m_notation += sign + (count > 1 ? std::to_string(count) : std::string()) + std::string(formulaText);
    i = end;
  }

  std::size_t j = close + 1;
  int size = 1;
  if (!readCount(s, j, kMaxCharge, size)) return std::nullopt;
  if (j + 1 != s.size() || (s[j] != '+' && s[j] != '-')) return std::nullopt;
  a.m_charge = s[j] == '+' ? size : -size;
  a.m_notation += "]" + chargeText(a.m_charge);
  return a;
}

std::optional<Adduct> Adduct::protonated(int charge) {
  const int size = std::abs(charge);
  if (size == 0) return std::nullopt;
  return parse("[M" + std::string(charge > 0 ? "+" : "-") + (size > 1 ? std::to_string(size) : std::string()) + "H]" +
                chargeText(charge));
}

std::optional<MoleculeFormula> Adduct::ionFormula(const MoleculeFormula& molecule) const {
  return molecule.plus(m_delta);
}

double Adduct::mz(const MoleculeFormula& ion) const noexcept {
  return (ion.monoisotopicMass() - m_charge * kElectronMass) / std::abs(m_charge);
}

}  // namespace chemistry
