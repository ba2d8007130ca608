#include "chemistry/Adduct.h"

#include <cstdlib>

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

}  // namespace

std::optional<Adduct> Adduct::parse(std::string_view notation) {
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
    a.m_notation += sign + (count > 1 ? std::to_string(count) : std::string()) + std::string(formulaText);
    i = end;
  }
  if (a.m_notation == "[M") return std::nullopt;  // "[M]+": a radical cation is not an adduct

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
